#pragma once

#include <QString>
#include <stdexcept>

// An error reported by the database engine. Raised by Connection and Dataset;
// caught at the command boundary (the action the user triggered) and shown in the
// program's general error box, or by the routines that are documented to catch it.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {
    }
    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

/*
 * Ties BEGIN, COMMIT and ROLLBACK to the life of an object. Two flags steer it: m_active says that
 * there is still something to end, m_joined that the transaction belongs to an outer owner, so no
 * statement is sent for it.
 */
#include "store/Transaction.h"

#include "store/Connection.h"
#include "store/DbError.h"

Transaction::Transaction(Connection& connection, Mode mode)
    : m_connection(&connection), m_mode(mode)
{
    begin();
}

Transaction::Transaction(Connection& connection, Joined)
    : m_connection(&connection), m_mode(Mode::Deferred), m_active(true), m_joined(true)
{
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_connection(other.m_connection), m_mode(other.m_mode), m_active(other.m_active),
      m_joined(other.m_joined)
{
    // The moved-from object must not roll back in its destructor what the new one now owns.
    other.m_active = false;
}

Transaction Transaction::joinOrBegin(Connection& connection, Mode mode)
{
    if (connection.inTransaction())
        return Transaction(connection, Joined{});
    return Transaction(connection, mode);
}

void Transaction::begin()
{
    if (m_connection->inTransaction())
        throw DbError(QStringLiteral("cannot start a transaction within a transaction"));
    m_connection->execute(m_mode == Mode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                    : QStringLiteral("BEGIN"));
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active && !m_joined)
        rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    if (m_joined) {
        m_active = false;
        return;
    }
    try {
        // m_active is cleared only after COMMIT succeeds; were it cleared before, the rollback()
        // in the handler would return at once and leave the transaction open.
        m_connection->execute(QStringLiteral("COMMIT"));
        m_active = false;
    } catch (...) {
        rollback();
        throw;
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // Cleared before ROLLBACK is tried, so the destructor does not try again after a failure.
    m_active = false;
    if (m_joined)
        return;
    if (!m_connection->inTransaction())
        return; // the engine already ended it
    try {
        m_connection->execute(QStringLiteral("ROLLBACK"));
    } catch (...) {
        // the engine ended the transaction itself; the first error counts
    }
}

void Transaction::commitAndContinue()
{
    // If the commit throws, begin() is not reached and the object stays inactive. The new
    // transaction keeps the mode given at construction.
    commit();
    begin();
}

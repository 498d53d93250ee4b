#pragma once

#include <QString>

class Connection;

// One explicit transaction on a connection, for the life of the object.
//
//     Transaction t(db().agenda);
//     ... statements ...
//     t.commit();
//
// The constructor begins (BEGIN, or BEGIN IMMEDIATE when asked). commit() ends
// it; a failed COMMIT rolls the transaction back before the error goes on, so the
// connection never stays inside it. Leaving the scope without commit() (an
// exception, an early return) rolls back. A rollback that fails because the
// engine already ended the transaction is ignored: the first error counts.
//
// Only one transaction is open on a connection at a time: beginning a second
// one while the first is open throws DbError. Routines that may run inside a
// caller's transaction use Transaction::joinOrBegin, which joins an open one
// (the outer owner commits) or begins its own.
class Transaction {
public:
    enum class Mode { Deferred, Immediate };

    explicit Transaction(Connection& connection, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Joins the connection's open transaction when there is one, otherwise
    // begins a new one. commit() of a joined transaction does nothing; leaving
    // it without commit() leaves the outer transaction to its owner.
    static Transaction joinOrBegin(Connection& connection, Mode mode = Mode::Deferred);

    // Commits: what was written reaches the database. Throws DbError after
    // rolling back when the engine refuses the commit.
    void commit();
    // Rolls back now (the destructor does the same when commit() was not called).
    void rollback();

    bool isActive() const { return m_active; }
    bool isJoined() const { return m_joined; }

    // Commits and begins again: bulk runs end one batch of a few thousand
    // statements and start the next. Not for joined transactions.
    void commitAndContinue();

    Transaction(Transaction&& other) noexcept;

private:
    struct Joined {};
    Transaction(Connection& connection, Joined);
    void begin();

    Connection* m_connection;
    Mode m_mode;
    bool m_active = false;
    bool m_joined = false;
};

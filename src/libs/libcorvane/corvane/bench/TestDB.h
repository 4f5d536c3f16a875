#pragma once

#include <QString>
#include <QVariantList>

#include <optional>
#include <span>
#include <utility>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QUrl;

namespace lab {

/// A database of results: test sets of configurations, sessions that run one configuration each,
/// and runs with a column for each metric. A SQLite file, or a PostgreSQL server that several
/// machines write to.
///
/// One object for one thread; it holds that thread's connection "labtest_<connectionName>". Every
/// writer answers false, or -1 in place of an id, with errorString(). Each statement is whole or
/// not there, after a crash too.
class TestDB
{
public:
    using Metrics = QList<std::pair<QString, QVariant>>; ///< column and value, null for none

    /// What a session ran on.
    struct Code
    {
        int version = 0;
        QString commit{};
        QString branch{};
    };

    static TestDB fromSQLitePath(const QString &path, const QString &connectionName);
    /// "postgresql://user:password@host:port/database?sslmode=require". Of the query, "host" names
    /// the host where the URL has none (a folder means a socket in it); the rest goes to the driver
    /// as options.
    static TestDB fromUrl(const QUrl &url, const QString &connectionName);
    /// By the look of `target`: a URL as above, else a path.
    static TestDB fromTarget(const QString &target, const QString &connectionName);
    static bool isUrl(const QString &target);
    /// A path as it is, a URL without its password: for logs and reports.
    static QString displayName(const QString &target);

    ~TestDB();
    TestDB(const TestDB &) = delete;
    TestDB &operator=(const TestDB &) = delete;

    /// Connects, makes what is missing of the schema and asks for something, since a driver opens
    /// anything. Of a file, the folder is made too. False, and logged, when there is no database.
    ///
    /// A SQLite file that is damaged is set aside under a new name, with a warning, and a new one
    /// begun. A file that never was a database is left alone: the path is a mistake.
    bool open();
    /// Connects to a database that is there, to read from it: nothing is made, changed or set
    /// aside. False when there is none, or none of results; errorString() says why.
    bool openForReading();
    bool isOpen() const { return m_isOpen; }
    QString connectionName() const { return m_connection; }
    QString errorString() const { return m_error; } ///< of what failed last

    /// Adds a REAL column to the runs for each name that has none.
    bool addMetricColumns(const QStringList &names);

    qint64 insertTestSet(const QString &name, const QString &description);
    qint64 insertConfig(qint64 testSetId, const QString &name, int ordering,
                        const QString &paramsJson, int iterations);
    qint64 insertSession(qint64 configId, const QString &name, const QString &paramsJson,
                         const Code &code);
    bool insertRun(qint64 sessionId, int iteration, bool success, double score,
                   const Metrics &metrics);
    /// Gives a session its end and the sums over its runs.
    bool finishSession(qint64 sessionId);

private:
    enum class Driver { SQLite, PostgreSQL };
    enum class Access { Read, Write };

    TestDB(Driver driver, const QString &target, const QString &connectionName);
    QSqlDatabase database() const;
    bool openOnce();
    bool connect(Access access);
    bool probe();
    void close();
    void configure(QSqlDatabase &database, Access access) const;
    bool checkFile(Access access);
    bool createSchema();
    bool execute(const QString &sql, const QVariantList &values = {});
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &values);
    qint64 insert(const QString &sql, const QVariantList &values);
    bool transaction(const QList<std::pair<QString, QVariantList>> &statements);
    bool fail(const QSqlError &error);
    bool fail(const QString &error);

    const Driver m_driver;
    const QString m_target;
    const QString m_connection;
    QString m_error;
    bool m_isDamaged = false; ///< said by the last error of a SQLite file
    bool m_isOpen = false;
};

} // namespace lab

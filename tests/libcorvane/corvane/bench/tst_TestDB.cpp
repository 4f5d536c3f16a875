#include <corvane/bench/TestDB.h>

#include <support/Files.h>
#include <support/PostgresServer.h>

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using lab::TestDB;
using support::contentOf;
using support::put;

namespace {

// The one row of a question, of the connection of a TestDB.
QVariantList row(const QString &connection, const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database(u"labtest_"_s + connection));
    QVariantList values;
    if (query.exec(sql) && query.next())
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i));
    return values;
}

int number(const QString &connection, const QString &sql)
{
    return row(connection, sql).value(0, -1).toInt();
}

} // namespace

class TstTestDB : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        m_folder.reset(new QTemporaryDir);
    }

    void keepsASession_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("SQLite") << false;
        QTest::newRow("PostgreSQL") << true;
    }
    void keepsASession()
    {
        QFETCH(bool, onServer);
        support::PostgresServer server;
        if (onServer) {
            if (!server.isInstalled() || !QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
                QSKIP("PostgreSQL (postgresql, libqt6sql6-psql) is not installed");
            QVERIFY(server.start());
        }
        const QString target = onServer ? server.url() : m_folder->filePath(u"new/results.db"_s);
        auto db = TestDB::fromTarget(target, u"one"_s);
        QVERIFY2(db.open(), qPrintable(db.errorString()));
        QVERIFY(db.addMetricColumns({u"surface_mean"_s, u"closed"_s}));
        const qint64 set = db.insertTestSet(u"it's \"a\" set; --"_s, u"ä"_s);
        const qint64 config = db.insertConfig(set, u"mc"_s, 0, u"{}"_s, 2);
        const qint64 session = db.insertSession(config, u"mc"_s, u"{}"_s, {3, u"abc"_s, u"main"_s});
        QVERIFY(set > 0 && config > 0 && session > 0);
        QVERIFY(db.insertRun(session, 0, true, 90, {{u"surface_mean"_s, 0.25}, {u"closed"_s, 1}}));
        QVERIFY(db.insertRun(session, 1, false, 0, {{u"surface_mean"_s, QVariant()}}));
        QVERIFY(db.finishSession(session));

        const QString sessionRow = u"SELECT total_runs, success_count, mean_score, best_score, "
                                   "git_commit, git_branch, code_version, finished_at IS NOT NULL "
                                   "FROM sessions"_s;
        const QVariantList sums = row(u"one"_s, sessionRow);
        QCOMPARE(sums.value(0).toInt(), 2);
        QCOMPARE(sums.value(1).toInt(), 1);
        QCOMPARE(sums.value(2).toDouble(), 45.0);
        QCOMPARE(sums.value(3).toDouble(), 90.0);
        QCOMPARE(sums.value(4).toString(), u"abc"_s);
        QCOMPARE(sums.value(5).toString(), u"main"_s);
        QCOMPARE(sums.value(6).toInt(), 3);
        QVERIFY(sums.value(7).toBool());
        QCOMPARE(row(u"one"_s, u"SELECT name FROM test_sets"_s).value(0).toString(),
                 u"it's \"a\" set; --"_s);
        QCOMPARE(number(u"one"_s, u"SELECT COUNT(*) FROM runs WHERE surface_mean IS NULL"_s), 1);
        // One ordering, one configuration.
        QCOMPARE(db.insertConfig(set, u"dc"_s, 0, u"{}"_s, 2), -1);
        QVERIFY(!db.errorString().isEmpty());
        QVERIFY(!db.insertRun(session, 2, true, 1, {{u"no such column"_s, 1}}));
        QCOMPARE(number(u"one"_s, u"SELECT COUNT(*) FROM runs"_s), 2);

        auto again = TestDB::fromTarget(target, u"two"_s);
        QVERIFY2(again.open(), qPrintable(again.errorString()));
        QVERIFY(again.addMetricColumns({u"closed"_s, u"later"_s}));
        QVERIFY(again.insertTestSet(u"second"_s, {}) > set);
        QCOMPARE(number(u"two"_s, u"SELECT COUNT(*) FROM runs"_s), 2);
        QVERIFY(db.insertRun(session, 2, true, 50, {{u"later"_s, 1.5}}));
    }

    void schemaIsMade()
    {
        auto db = TestDB::fromSQLitePath(m_folder->filePath(u"r.db"_s), u"schema"_s);
        QVERIFY(db.open());
        QVERIFY(db.open()); // a second time is no harm
        const QString names = u"SELECT group_concat(name, ' ') FROM (SELECT name FROM "
                              "sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name)"_s;
        QCOMPARE(row(u"schema"_s, names).value(0).toString(),
                 u"idx_runs_session idx_runs_session_iter idx_sessions_config "
                 "idx_test_configs_set runs sessions test_configs test_sets"_s);
        QCOMPARE(row(u"schema"_s, u"PRAGMA journal_mode"_s).value(0).toString(), u"wal"_s);
        QCOMPARE(number(u"schema"_s, u"PRAGMA busy_timeout"_s), 30000);
    }

    void connectionGoesWithTheObject()
    {
        {
            auto db = TestDB::fromSQLitePath(m_folder->filePath(u"r.db"_s), u"short"_s);
            QVERIFY(db.open());
            QVERIFY(QSqlDatabase::contains(u"labtest_short"_s));
        }
        QVERIFY(!QSqlDatabase::contains(u"labtest_short"_s));
    }

    void whatIsNoDatabaseIsLeftAlone_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("some text") << u"text"_s;
        QTest::newRow("folder") << u"folder"_s;
        QTest::newRow("FIFO") << u"fifo"_s;
        QTest::newRow("folder in place of a file's folder") << u"below a file"_s;
        QTest::newRow("server that is not there") << u"server"_s;
    }
    void whatIsNoDatabaseIsLeftAlone()
    {
        QFETCH(QString, what);
        QString path = m_folder->filePath(u"r.db"_s);
        const QByteArray text = QByteArray("my only copy of a scene\n").repeated(100);
        if (what == u"folder"_s)
            QVERIFY(QDir().mkpath(path));
        else if (what == u"fifo"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            put(path, text);
        if (what == u"below a file"_s)
            path += u"/r.db"_s;
        if (what == u"server"_s) {
            if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
                QSKIP("libqt6sql6-psql is not installed");
            path = u"postgresql://me:secret@/db?host=%1"_s.arg(m_folder->path());
        }
        auto db = TestDB::fromTarget(path, u"bad"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^lab::TestDB: Failed to open "
                                                              "\\((QSQLITE|QPSQL)\\): .+"_s));
        QVERIFY(!db.open());
        QVERIFY(!db.errorString().isEmpty());
        QVERIFY(!db.errorString().contains(u"secret"_s));
        QVERIFY(!QSqlDatabase::contains(u"labtest_bad"_s));
        if (what == u"text"_s)
            QCOMPARE(contentOf(path), text);
    }

    void damagedFileIsSetAside()
    {
        const QString path = m_folder->filePath(u"r.db"_s);
        {
            auto db = TestDB::fromSQLitePath(path, u"first"_s);
            QVERIFY(db.open() && db.insertTestSet(u"old"_s, {}) > 0);
        }
        // The header stays, the pages are gone.
        QByteArray damaged = contentOf(path);
        std::fill(damaged.begin() + 100, damaged.end(), char(0xee));
        put(path, damaged);
        auto db = TestDB::fromSQLitePath(path, u"second"_s);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"r\\.db"_s));
        QVERIFY2(db.open(), qPrintable(db.errorString()));
        QCOMPARE(number(u"second"_s, u"SELECT COUNT(*) FROM test_sets"_s), 0);
        const QStringList kept = QDir(m_folder->path()).entryList({u"r.db.damaged*"_s});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(contentOf(m_folder->filePath(kept.first())), damaged);
    }

    void passwordsAreNotShown_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        QTest::newRow("path") << u"/a b/r.db"_s << u"/a b/r.db"_s;
        QTest::newRow("URL") << u"postgresql://me:secret@lab:5433/results"_s
                             << u"postgresql://me@lab:5433/results"_s;
        QTest::newRow("query") << u"postgres://lab/results?password=secret"_s
                               << u"postgres://lab/results"_s;
    }
    void passwordsAreNotShown()
    {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        QCOMPARE(TestDB::displayName(target), shown);
    }

private:
    QScopedPointer<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TstTestDB)
#include "tst_TestDB.moc"

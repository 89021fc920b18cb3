// Many desks at once: 8 cashier processes, each with a connection of its own, pay months,
// installments and per-item fees for students of their own and for students all of them serve,
// through the code the desk's windows use (ensurePaymentHeader and the posting in one
// transaction). Afterwards: no payment lost or doubled, every receipt's total equal to its
// lines, every remainder equal to obligations less payments, no installment or part-payment
// number given twice to one student, and no cashier saw an error.
//   bench_desks [DESKS] [PAYMENTS_PER_DESK]      (defaults 8 and 130)
//   bench_desks --kill DESKS PAYMENTS             the same, and a few seconds in the server is
//       stopped ($LUMBARA_BENCH_STOP) and started again ($LUMBARA_BENCH_START): each cashier
//       who lost it says so, opens the connection again as the client does, and goes on.
//       Afterwards also no header without its line.
// Database from LUMBARA_BENCH_DB (default lumbara_scale), school and year from
// LUMBARA_BENCH_SCHOOL and LUMBARA_BENCH_YEAR (defaults 3 and 3), server from PG*.
#include "benchdb.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/statements.h"
#include "payments/paymentdesk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QUuid>

#include <cmath>
#include <cstdio>

namespace {

using namespace lumbara;

const qint64 kSchool = lumbara::bench::benchSchool();
const qint64 kYear = lumbara::bench::benchYear();
constexpr int kOwn = 10;
constexpr int kShared = 5;

// The administrator's connection (PG* variables), or a cashier's own login: the role and key
// the parent hands its worker in LUMBARA_BENCH_ROLE and LUMBARA_BENCH_KEY.
bool connectDb()
{
    if (qEnvironmentVariableIsSet("LUMBARA_BENCH_ROLE"))
        return lumbara::bench::openBenchConnection(qEnvironmentVariable("LUMBARA_BENCH_ROLE"),
                                                   qEnvironmentVariable("LUMBARA_BENCH_KEY"));
    return lumbara::bench::openBenchDatabase();
}

// The desk as the payment windows see it, without its window.
class BenchDesk : public PaymentDeskContext
{
public:
    Dataset &student() override { return m_student; }
    QDate transactionDate() const override { return m_date; }
    qint64 transactionNumber() const override { return m_ke; }
    QString receiptNumber() const override { return {}; }
    // A token of its own, as the desk window makes one when it opens.
    QString sessionToken() const override { return m_sesi; }
    void headerUsed(qint64 ke, const QString &) override { m_ke = ke; }
    void refreshLines() override
    {
        openQueryOnDate(m_lines,
                        QStringLiteral("select * from qrviewpembayaran where kodesekolah=:s and "
                                       "kodethnpelajaran=:y and kodeperiode=:p and ke=:ke and "
                                       "tgl=:tgl1 order by kodejenispembayaran,kodebulan"),
                        m_date,
                        {{QStringLiteral("s"), kSchool},
                         {QStringLiteral("y"), kYear},
                         {QStringLiteral("p"), kodeperiode()},
                         {QStringLiteral("ke"), m_ke}});
    }

    // A scan: the student, and the next number of his day.
    void scan(qint64 periode)
    {
        openQuery(m_student, QStringLiteral("select * from qrdaftarsiswa2 where kode=:k"),
                  {{QStringLiteral("k"), periode}});
        m_ke = scalar(QStringLiteral("select coalesce(max(ke), 0) + 1 from tmtransaksi where "
                                     "kodesekolah=:s and kodethnpelajaran=:y and kodeperiode=:p "
                                     "and tgl=:tgl1"),
                      {{QStringLiteral("s"), kSchool},
                       {QStringLiteral("y"), kYear},
                       {QStringLiteral("p"), periode},
                       {QStringLiteral("tgl1"), m_date}})
                   .toLongLong();
        refreshLines();
    }

    QDate m_date = QDate::currentDate();

private:
    const QString m_sesi
        = QStringLiteral("meja:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Dataset m_student;
    Dataset m_lines;
    qint64 m_ke = 1;
};

// The monthly obligations of one student still open: (type, root, kitchen, month).
struct Open
{
    qint64 jenis, root;
    bool dapur;
    qint64 bulan;
};

// The months the student still owes something for.
QVector<Open> openMonths(qint64 periode)
{
    QSqlQuery q;
    runStatement(q,
                 QStringLiteral("select r.kodejenispembayaran, j.koderoot, j.isdapur, r.kodebulan "
                                "from qrsisapembayaranbulanan r join tmjenispembayaran j on "
                                "j.kode=r.kodejenispembayaran where r.kodeperiode=:p and "
                                "j.isbulanan and r.sisa > 0 order by 1, 4"),
                 {{QStringLiteral("p"), periode}});
    QVector<Open> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toBool(),
                    q.value(3).toLongLong()});
    return out;
}

// The installment or per-item obligations of one student: (type, root, item, remainder).
struct OpenPart
{
    qint64 jenis, root, uraian;
    double sisa;
};

QVector<OpenPart> openParts(qint64 periode, PartKind kind)
{
    QSqlQuery q;
    runStatement(q,
                 kind == PartKind::Installment
                     ? QStringLiteral("select r.kodejenispembayaran, j.koderoot, 0, r.sisa from "
                                      "qrsisapembayaranbulanan r join tmjenispembayaran j on "
                                      "j.kode=r.kodejenispembayaran where r.kodeperiode=:p and "
                                      "j.isangsuran and r.kodebulan=0 and r.sisa > 0 order by 1")
                     : QStringLiteral("select r.kodejenispembayaran, j.koderoot, "
                                      "r.kodeuraianpembayaran, r.sisa from "
                                      "qrsisapembayaranperitem r join tmjenispembayaran j on "
                                      "j.kode=r.kodejenispembayaran where r.kodeperiode=:p and "
                                      "j.isperitem and r.kodebulan=0 and r.sisa > 0 "
                                      "order by 1, 3"),
                 {{QStringLiteral("p"), periode}});
    QVector<OpenPart> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                    q.value(3).toDouble()});
    return out;
}

// One cashier: prints "OK header line periode type month amount item" per payment, "REF text"
// when the server refused a payment because another desk paid that bill meanwhile, "NONE"
// when the student chosen owed nothing any more, and "ERR text" per error.
int worker(int desk, int payments, const QList<qint64> &students)
{
    if (!connectDb())
        return 1;
    const qint64 user = scalar(QStringLiteral("select kode from tuser where usr=:u"),
                               {{QStringLiteral("u"), QStringLiteral("bench%1").arg(desk)}})
                            .toLongLong();
    identifySession(user, QStringLiteral("BENCH-%1").arg(desk));
    const SessionContext session {qint32(kSchool), qint32(kYear), qint32(user)};
    QRandomGenerator random(quint32(1000 + desk));
    BenchDesk cashier;
    QSet<qint64> mine;
    int done = 0;
    while (done < payments) {
        const qint64 periode = students.at(int(random.bounded(students.size())));
        try {
            cashier.scan(periode);
            // One in four an installment, one in four a per-item fee: the whole remainder or a
            // third of it, as the cashier read it (another desk may pay it first).
            const int kind = int(random.bounded(4));
            if (kind >= 2) {
                const PartKind part = kind == 2 ? PartKind::Installment : PartKind::PerItem;
                const QVector<OpenPart> parts = openParts(periode, part);
                if (!parts.isEmpty()) {
                    const OpenPart &o = parts.at(int(random.bounded(parts.size())));
                    double amount = random.bounded(2) ? o.sisa : std::floor(o.sisa / 3);
                    if (amount <= 0)
                        amount = o.sisa;
                    const PostedPart posted = postPartPayment(
                        session, cashier,
                        {part, kSchool, o.jenis, o.root, o.uraian, Rupiah::of(amount)});
                    mine.insert(posted.posted.kodedtransaksi);
                    std::printf("OK %lld %lld %lld %lld 0 %.0f %lld\n", posted.posted.header.kode,
                                posted.posted.kodedtransaksi, periode, o.jenis, amount, o.uraian);
                    ++done;
                    continue;
                }
            }
            const QVector<Open> open = openMonths(periode);
            if (open.isEmpty()) {
                std::printf("NONE\n");
                ++done;
                continue;
            }
            // One or two months under one receipt, the whole remainder or a part of it.
            const int months = 1 + int(random.bounded(2));
            for (int m = 0; m < months && done < payments; ++m) {
                const Open &o = open.at(int(random.bounded(open.size())));
                const MonthRemainder left
                    = monthRemainder(kSchool, kYear, periode, o.jenis, o.bulan);
                const double sisa = left.sisa.toDouble();
                double amount = random.bounded(2) ? sisa : std::floor(sisa / 3);
                if (amount <= 0)
                    amount = sisa;
                if (amount <= 0)
                    break; // paid meanwhile by another desk (the second month of a receipt)
                MonthlyPosting posting {
                    o.jenis, o.root, o.dapur, o.bulan, Rupiah::of(amount), random.bounded(2) == 1};
                const PostedPayment posted = postMonthlyPayment(session, cashier, posting);
                mine.insert(posted.kodedtransaksi);
                std::printf("OK %lld %lld %lld %lld %lld %.0f 0\n", posted.header.kode,
                            posted.kodedtransaksi, periode, o.jenis, o.bulan, amount);
                ++done;
            }
        } catch (const DbError &e) {
            // As the client: a statement that failed on a connection that no longer answers
            // is a lost connection, whatever the driver said.
            QSqlQuery probe;
            if (!e.connectionLost() && probe.exec(QStringLiteral("select 1"))) {
                // What another desk paid meanwhile is refused by the server, not overpaid.
                const bool refused = e.text().contains(QLatin1String("sudah lunas"))
                    || e.text().contains(QLatin1String("melebihi sisa tagihan"));
                std::printf("%s %s\n", refused ? "REF" : "ERR", qPrintable(e.text()));
                ++done;
                continue;
            }
            std::printf("LOST %s\n", qPrintable(errorBoxText(e).simplified()));
            std::fflush(stdout);
            // As the client's isConnected: close, open with the same settings, say who works.
            QSqlDatabase db = QSqlDatabase::database();
            for (int attempt = 0; attempt < 300; ++attempt) {
                db.close();
                if (db.open()) {
                    identifySession(user, QStringLiteral("BENCH-%1").arg(desk));
                    break;
                }
                QThread::msleep(200);
            }
            // The desk re-reads its list after reconnecting: a payment whose commit reached
            // the server before the connection went shows there, and counts as paid.
            try {
                QSqlQuery q;
                runStatement(q,
                             QStringLiteral("select m.kode, d.kode, d.kodejenispembayaran, "
                                            "d.kodebulan, d.total, d.kodeuraianpembayaran "
                                            "from tdtransaksi d join "
                                            "tmtransaksi m on m.kode=d.kodemtransaksi where "
                                            "m.kodeperiode=:p and m.kodeuser=:u and m.tgl=:d"),
                             {{QStringLiteral("p"), periode},
                              {QStringLiteral("u"), user},
                              {QStringLiteral("d"), cashier.m_date}});
                while (q.next()) {
                    const qint64 line = q.value(1).toLongLong();
                    if (mine.contains(line))
                        continue;
                    mine.insert(line);
                    std::printf("OK %lld %lld %lld %lld %lld %.0f %lld SHOWN-AFTER-RECONNECT\n",
                                q.value(0).toLongLong(), line, periode, q.value(2).toLongLong(),
                                q.value(3).toLongLong(), q.value(4).toDouble(),
                                q.value(5).toLongLong());
                    ++done;
                }
            } catch (const std::exception &) { }
        } catch (const std::exception &e) {
            std::printf("ERR %s\n", e.what());
            ++done;
        }
    }
    std::fflush(stdout);
    return 0;
}

// Bench users, the students, and what was paid before the run.
QList<qint64> studentsWithMonthlyObligations(int n)
{
    QSqlQuery q;
    runStatement(
        q,
        QStringLiteral("select p.kode from tperiode p where p.kodesekolah=:s and "
                       "p.kodethnpelajaran=:y and p.kode<>0 and exists (select 1 from "
                       "qrsisapembayaranbulanan r where r.kodeperiode=p.kode and "
                       "r.sisa > 0) order by p.kode limit :n"),
        {{QStringLiteral("s"), kSchool}, {QStringLiteral("y"), kYear}, {QStringLiteral("n"), n}});
    QList<qint64> out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// "periode/type/month/item": item 0 for monthly and installment types, whose remainders
// take every item of the month together.
using Key = QString;

QHash<Key, double> paidByMonth(const QList<qint64> &students)
{
    QHash<Key, double> out;
    for (qint64 p : students) {
        QSqlQuery q;
        runStatement(q,
                     QStringLiteral("select kodejenispembayaran, kodebulan, 0, tagihan, sisa from "
                                    "qrsisapembayaranbulanan where kodeperiode=:p union all "
                                    "select r.kodejenispembayaran, r.kodebulan, "
                                    "r.kodeuraianpembayaran, r.tagihan, r.sisa from "
                                    "qrsisapembayaranperitem r join tmjenispembayaran j on "
                                    "j.kode=r.kodejenispembayaran where r.kodeperiode=:p and "
                                    "j.isperitem"),
                     {{QStringLiteral("p"), p}});
        while (q.next())
            out.insert(QStringLiteral("%1/%2/%3/%4")
                           .arg(p)
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toLongLong())
                           .arg(q.value(2).toLongLong()),
                       q.value(3).toDouble() - q.value(4).toDouble());
    }
    return out;
}

int run(int desks, int payments, bool kill, bool asAdmin)
{
    if (!connectDb())
        return 1;
    // Each cashier logs in as himself (his own role, the desk's pages), as at a workstation;
    // --admin keeps every cashier on the administrator's login.
    QList<QStringList> logins;
    for (int d = 1; d <= desks; ++d)
        logins << lumbara::bench::benchPerson(QStringLiteral("bench%1").arg(d));
    const QList<qint64> all = studentsWithMonthlyObligations(desks * kOwn + kShared);
    if (all.size() < desks * kOwn + kShared) {
        std::fprintf(stderr, "bench_desks: not enough students with open months\n");
        return 1;
    }
    const QList<qint64> shared = all.mid(desks * kOwn);
    const QHash<Key, double> paidBefore = paidByMonth(all);
    const qint64 linesBefore
        = scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong();

    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> workers;
    for (int d = 1; d <= desks; ++d) {
        QStringList args {QStringLiteral("--worker"), QString::number(d),
                          QString::number(payments)};
        for (qint64 p : all.mid((d - 1) * kOwn, kOwn) + shared)
            args << QString::number(p);
        auto *w = new QProcess;
        w->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!asAdmin) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LUMBARA_BENCH_ROLE"), logins.at(d - 1).value(0));
            env.insert(QStringLiteral("LUMBARA_BENCH_KEY"), logins.at(d - 1).value(1));
            w->setProcessEnvironment(env);
        }
        w->start(QCoreApplication::applicationFilePath(), args);
        workers << w;
    }
    if (kill) {
        // A few seconds in, in the middle of payments: the server goes and comes back.
        QThread::sleep(3);
        std::printf("stopping the server\n");
        std::fflush(stdout);
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), qEnvironmentVariable("LUMBARA_BENCH_STOP")});
        QThread::sleep(2);
        std::printf("starting the server\n");
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), qEnvironmentVariable("LUMBARA_BENCH_START")});
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        if (!db.open()) {
            std::fprintf(stderr, "bench_desks: the server did not come back\n");
            return 1;
        }
    }
    int errors = 0;
    int refused = 0;
    int nothingOwed = 0;
    int lost = 0;
    int inDoubt = 0;
    QHash<qint64, double> perHeader;
    QHash<Key, double> paidNow;
    QSet<qint64> lineKeys;
    int ok = 0;
    for (QProcess *w : workers) {
        w->waitForFinished(-1);
        const QList<QByteArray> out = w->readAllStandardOutput().split('\n');
        for (const QByteArray &line : out) {
            if (line.startsWith("LOST")) {
                ++lost;
                if (lost == 1)
                    std::printf("a desk said: %s\n", line.mid(5).constData());
            } else if (line.startsWith("REF")) {
                ++refused;
            } else if (line.startsWith("NONE")) {
                ++nothingOwed;
            } else if (line.startsWith("ERR")) {
                ++errors;
                std::fprintf(stderr, "%s\n", line.constData());
            } else if (line.startsWith("OK")) {
                const QList<QByteArray> f = line.split(' ');
                ++ok;
                if (line.endsWith("SHOWN-AFTER-RECONNECT"))
                    ++inDoubt;
                lineKeys.insert(f[2].toLongLong());
                perHeader[f[1].toLongLong()] += f[6].toDouble();
                paidNow[f[3] + "/" + f[4] + "/" + f[5] + "/" + f[7]] += f[6].toDouble();
            }
        }
        if (w->exitCode() != 0)
            ++errors;
        delete w;
    }
    const double seconds = clock.elapsed() / 1000.0;

    int faults = 0;
    const qint64 linesAfter
        = scalar(QStringLiteral("select count(*) from tdtransaksi")).toLongLong();
    if (linesAfter - linesBefore != ok || lineKeys.size() != ok) {
        std::printf("FAULT lines: %lld new in the database, %d payments reported, %lld keys\n",
                    linesAfter - linesBefore, ok, qint64(lineKeys.size()));
        ++faults;
    }
    for (auto it = perHeader.cbegin(); it != perHeader.cend(); ++it) {
        const double lines = scalar(QStringLiteral("select sum(total) from tdtransaksi where "
                                                   "kodemtransaksi=:h"),
                                    {{QStringLiteral("h"), it.key()}})
                                 .toDouble();
        const double receipt = scalar(QStringLiteral("select total from qrtotalpembayaran where "
                                                     "kodemtransaksi=:h"),
                                      {{QStringLiteral("h"), it.key()}})
                                   .toDouble();
        if (lines != it.value() || receipt != it.value()) {
            std::printf("FAULT receipt %lld: paid %.0f, lines %.0f, receipt total %.0f\n", it.key(),
                        it.value(), lines, receipt);
            ++faults;
        }
    }
    const QHash<Key, double> paidAfter = paidByMonth(all);
    for (auto it = paidAfter.cbegin(); it != paidAfter.cend(); ++it) {
        const double expected = paidBefore.value(it.key()) + paidNow.value(it.key());
        if (std::abs(it.value() - expected) > 0.005) {
            std::printf("FAULT remainder %s: paid %.0f by the views, %.0f expected\n",
                        qPrintable(it.key()), it.value(), expected);
            ++faults;
        }
    }
    // The desks' students, as the checks below hand them to the server.
    QStringList periodes;
    for (qint64 p : all)
        periodes << QString::number(p);
    // Nothing overpaid: no remainder of the desks' students below zero.
    {
        const qint64 overpaid
            = scalar(QStringLiteral(
                         "select (select count(*) from qrsisapembayaranbulanan where sisa < 0 "
                         "and kodeperiode = any(string_to_array(:p, ',')::bigint[])) + "
                         "(select count(*) from qrsisapembayaranperitem r join "
                         "tmjenispembayaran j on j.kode=r.kodejenispembayaran where j.isperitem "
                         "and r.sisa < 0 and r.kodeperiode = "
                         "any(string_to_array(:p, ',')::bigint[]))"),
                     {{QStringLiteral("p"), periodes.join(',')}})
                  .toLongLong();
        if (overpaid != 0) {
            std::printf("FAULT %lld bills paid beyond what was owed\n", overpaid);
            ++faults;
        }
    }
    // No half payment: every header the cashiers made holds its line.
    const qint64 empty
        = scalar(QStringLiteral("select count(*) from tmtransaksi m join tuser u on "
                                "u.kode=m.kodeuser where u.usr like 'bench%' and not exists "
                                "(select 1 from tdtransaksi d where d.kodemtransaksi=m.kode)"))
              .toLongLong();
    if (empty != 0) {
        std::printf("FAULT %lld headers without a line\n", empty);
        ++faults;
    }
    // No installment or part-payment number twice for one student, type and item.
    const qint64 twice
        = scalar(QStringLiteral("select count(*) from (select 1 from tdtransaksi d join "
                                "tmtransaksi m on m.kode=d.kodemtransaksi join tmjenispembayaran "
                                "j on j.kode=d.kodejenispembayaran where not j.isbulanan and "
                                "m.kodeperiode = any(string_to_array(:p, ',')::bigint[]) group "
                                "by m.kodeperiode, d.kodejenispembayaran, "
                                "d.kodeuraianpembayaran, d.angsuranke having count(*) > 1) x"),
                 {{QStringLiteral("p"), periodes.join(',')}})
              .toLongLong();
    if (twice != 0) {
        std::printf("FAULT %lld part-payment numbers given twice\n", twice);
        ++faults;
    }
    const qint64 parts
        = scalar(QStringLiteral("select count(*) from tdtransaksi d join tmjenispembayaran j on "
                                "j.kode=d.kodejenispembayaran where not j.isbulanan and d.kode = "
                                "any(string_to_array(:k, ',')::bigint[])"),
                 {{QStringLiteral("k"),
                   [&] {
                       QStringList l;
                       for (qint64 k : lineKeys)
                           l << QString::number(k);
                       return l.join(',');
                   }()}})
              .toLongLong();
    std::printf("desks %d, payments %d (installments and per-item %lld), receipts %lld, "
                "seconds %.1f, payments/s %.0f, "
                "connections lost %d (payments committed as the server went, shown after "
                "reconnecting: %d), refused as paid meanwhile %d, nothing owed %d, cashier "
                "errors %d, faults %d\n",
                desks, ok, parts, qint64(perHeader.size()), seconds, ok / seconds, lost, inDoubt,
                refused, nothingOwed, errors, faults);
    return errors + faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 3 && args.at(1) == QLatin1String("--worker")) {
        QList<qint64> students;
        for (int i = 4; i < args.size(); ++i)
            students << args.at(i).toLongLong();
        return worker(args.at(2).toInt(), args.at(3).toInt(), students);
    }
    QStringList rest = args.mid(1);
    const bool kill = !rest.isEmpty() && rest.first() == QLatin1String("--kill");
    if (kill)
        rest.removeFirst();
    const bool asAdmin = !rest.isEmpty() && rest.first() == QLatin1String("--admin");
    if (asAdmin)
        rest.removeFirst();
    const int desks = rest.size() > 0 ? rest.at(0).toInt() : 8;
    const int payments = rest.size() > 1 ? rest.at(1).toInt() : 130;
    return run(desks, payments, kill, asAdmin);
}

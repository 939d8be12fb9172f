// Two stations on one plant database at once (the line and the quality
// office), each its own connection to the PostgreSQL server: private
// CLAUSULA_IN lists, keys that never collide, edits of different animals
// that both stay, a refused change that nobody sees, and a day being
// reorganised that a reader sees whole, before or after, a station
// killed in the middle of its anomaly loop that leaves each animal whole or
// absent, two stations reordering one day for twenty seconds without two animals
// ever sharing a place or a move getting lost, and two stations giving one
// DIA to two animals at once. The embedded file serves one station, so these
// run on the server only.
#include "plant_fixture.h"
#include "platform/data/action_transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace arven;
using namespace arven::server::testing;

namespace {

class TwoStations : public SuiteDatabase {
protected:
    Backend backend() const override { return Backend::Postgres; }
    void SetUp() override
    {
        create(writePlant);
        if (IsSkipped()) return;
        // The office station edits and moves animals: its operator may.
        testing_backend::fillCopy(path_, [](data::Connection& owner) {
            owner.execSQL(QStringLiteral("INSERT INTO ARVEN_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA, "
                                         "VISUALIZA_RASTREABILIDADE, PERMITE_IMP_ETQ_MAN_BRINCO, PERMITE_REORGANIZAR_SEQ_ABATE) "
                                         "VALUES (2, 'OPERADOR', 'OPERADOR', 1, 1, 1, 1)"));
        });
        line_ = open();
        office_ = open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
    }
    std::map<int, qint64> sequences(data::Connection& c)
    {
        std::map<int, qint64> out;
        for (const auto& r : rows(c, QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                                    "WHERE CODIGO_EMPRESA = 1")))
            out[static_cast<int>(data::valueToInteger(r[0]))] = data::valueToInteger(r[1]);
        return out;
    }
    QString earTag(data::Connection& c, int record)
    {
        return value(c, QStringLiteral("SELECT NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID"),
                     bind({{"ID", record}})).toString();
    }

    std::unique_ptr<data::Connection> line_;
    std::unique_ptr<data::Connection> office_;
};

TEST_F(TwoStations, EachHasItsOwnClausulaIn)
{
    const QString insert = QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)");
    line_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 10}}));
    line_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 20}}));
    office_->execSQL(insert, bind({{"CHAVE", 1}, {"NUMERO", 99}}));
    const QString list = QStringLiteral("SELECT NUMERO FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
    const auto line = rows(*line_, list);
    const auto office = rows(*office_, list);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(data::valueToInteger(line[0][0]), 10);
    EXPECT_EQ(data::valueToInteger(line[1][0]), 20);
    ASSERT_EQ(office.size(), 1u);
    EXPECT_EQ(data::valueToInteger(office[0][0]), 99);
    // Clearing one station's list leaves the other's.
    line_->execSQL(QStringLiteral("DELETE FROM ARVEN.CLAUSULA_IN WHERE CHAVE = 1"));
    EXPECT_EQ(rows(*office_, list).size(), 1u);
}

TEST_F(TwoStations, SequenceValuesNeverCollide)
{
    const QString next = QStringLiteral("SELECT ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL FROM DUAL");
    std::set<qint64> taken;
    int count = 0;
    // Interleaved, and one station inside a transaction it then rolls back:
    // a key once handed out is never handed out again.
    office_->startTransaction();
    for (int i = 0; i < 20; ++i) {
        for (data::Connection* c : {line_.get(), office_.get()}) {
            taken.insert(data::valueToInteger(value(*c, next)));
            ++count;
        }
    }
    office_->rollback();
    for (int i = 0; i < 5; ++i, ++count) taken.insert(data::valueToInteger(value(*office_, next)));
    EXPECT_EQ(taken.size(), static_cast<size_t>(count));
}

TEST_F(TwoStations, EditsOfDifferentAnimalsOfOneLotBothStay)
{
    const QString edit = QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = :BRINCO WHERE ID_REGISTRO_ABATE = :ID");
    // Records 2 and 4 are both of lot 10; the two transactions overlap.
    line_->startTransaction();
    office_->startTransaction();
    line_->execSQL(edit, bind({{"BRINCO", QStringLiteral("105500000000LINE")}, {"ID", 2}}));
    office_->execSQL(edit, bind({{"BRINCO", QStringLiteral("10550000000OFFIC")}, {"ID", 4}}));
    EXPECT_EQ(earTag(*office_, 2), QStringLiteral("105500000000002"));  // not yet committed
    office_->commit();
    line_->commit();
    for (data::Connection* c : {line_.get(), office_.get()}) {
        EXPECT_EQ(earTag(*c, 2), QStringLiteral("105500000000LINE"));
        EXPECT_EQ(earTag(*c, 4), QStringLiteral("10550000000OFFIC"));
    }
}

TEST_F(TwoStations, ARefusedChangeWritesNothingTheOtherSees)
{
    // The post writes the animal, then the chronology check refuses its DIA:
    // the whole block is undone.
    EXPECT_THROW(line_->execSQL(QStringLiteral("BEGIN UPDATE ARVEN_PEC.REGISTRO_ABATE SET NUMERO_BRINCO = 'REFUSED' "
                                               "WHERE ID_REGISTRO_ABATE = 2; "
                                               "ARVEN_PEC.PKG_REGISTRO_ABATE.VERIFICA_CRONOLOGIA(77, 'REFUSED', 10); COMMIT; END;")),
                 EDatabaseError);
    EXPECT_EQ(earTag(*office_, 2), QStringLiteral("105500000000002"));
    EXPECT_EQ(earTag(*line_, 2), QStringLiteral("105500000000002"));
}

TEST_F(TwoStations, AReaderSeesADayBeingReorganisedWholeBeforeOrAfter)
{
    const auto before = sequences(*office_);
    line_->startTransaction();
    line_->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.REORGANIZA_SEQUENCIA(:DATA, :CODIGO_EMPRESA); END;"),
                   bind({{"DATA", QDateTime(kDay, QTime(0, 0))}, {"CODIGO_EMPRESA", 1.0}}));
    const auto during = sequences(*line_);
    ASSERT_NE(during, before) << "the reorganisation changed nothing to read";
    EXPECT_EQ(sequences(*office_), before);  // the other station still reads the old day, whole
    line_->commit();
    EXPECT_EQ(sequences(*office_), during);  // and then the new one, whole
}

TEST_F(TwoStations, AClientKilledInTheMiddleOfAnAnomalyLoopLeavesEachAnimalWholeOrAbsent)
{
    constexpr int kAnimals = 1000;
    line_->startTransaction();
    for (int id = 1000; id < 1000 + kAnimals; ++id)
        line_->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                                      "SEQUENCIA_ABATE) VALUES (:ID, 10, 1, :DATA, :ID)"),
                       bind({{"ID", id}, {"DATA", QDateTime(kDay, QTime(0, 0))}}));
    line_->commit();

    // A station records, animal by animal, three anomalies and the result,
    // each animal committed as one block, as the anomaly loop does.
    const pid_t station = fork();
    ASSERT_GE(station, 0);
    if (station == 0) {
        try {
            auto c = open();
            for (int id = 1000; id < 1000 + kAnimals; ++id)
                c->execSQL(QStringLiteral(
                               "BEGIN\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'DIF01', 'DIF', 'A', 'NE', 1);\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'DIF01', 'DIF', 'B', 'NE', 1);\n"
                               "  INSERT INTO ARVEN_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, MOTIVO_DESCLASSIFICACAO, "
                               "PONTO_CONTROLE, BANDA, RESULTADO_CLASSIFICACAO, MANUAL) "
                               "VALUES (ARVEN_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID, 'FIN02', 'FIN', 'A', 'EX', 1);\n"
                               "  UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'NE' WHERE ID_REGISTRO_ABATE = :ID;\n"
                               "  COMMIT;\n"
                               "END;"),
                           bind({{"ID", id}}));
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    const QString done = QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE RESULTADO_CLASSIFICACAO = 'NE'");
    QElapsedTimer waited;
    waited.start();
    while (data::valueToInteger(value(*office_, done)) < 20 && waited.elapsed() < 30000) QThread::msleep(5);
    kill(station, SIGKILL);
    int status = 0;
    waitpid(station, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the station finished its loop before it could be killed";

    // Every animal has its three anomalies and its result, or none of them.
    const auto perAnimal = rows(*office_, QStringLiteral(
        "SELECT R.ID_REGISTRO_ABATE, NVL(R.RESULTADO_CLASSIFICACAO, '-'), "
        "(SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE) "
        "FROM ARVEN_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE >= 1000"));
    ASSERT_EQ(perAnimal.size(), static_cast<size_t>(kAnimals));
    int whole = 0;
    for (const auto& r : perAnimal) {
        const bool classified = r[1].toString() == QLatin1String("NE");
        const qint64 anomalies = data::valueToInteger(r[2]);
        EXPECT_EQ(anomalies, classified ? 3 : 0) << "animal " << data::valueToInteger(r[0]);
        whole += classified ? 1 : 0;
    }
    EXPECT_GE(whole, 20);
    EXPECT_LT(whole, kAnimals);
    // The server stays consistent: the killed station's animal is free to post.
    office_->startTransaction();
    EXPECT_EQ(office_->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET RESULTADO_CLASSIFICACAO = 'EX' "
                                              "WHERE ID_REGISTRO_ABATE >= 1000 AND RESULTADO_CLASSIFICACAO IS NULL")),
              kAnimals - whole);
    office_->commit();
}

// Two stations (processes, each its own login and connection) move animals
// of one company's day earlier and later, reorganise the day and undo the
// reorganisation, as fast as they can for twenty seconds, while a third reads the
// day over and over. Each station writes down every action that reported
// success and every refusal.
TEST_F(TwoStations, ReorderingOneDayFromTwoStationsLosesNoMoveAndNeverSharesAPlace)
{
    constexpr int kExtraAnimals = 36;
    constexpr int kSeconds = 20;
    const QDateTime day(kDay, QTime(0, 0));
    for (int i = 0; i < kExtraAnimals; ++i)
        line_->execSQL(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_ABATE, "
                                      "SEQUENCIA_ABATE) VALUES (:ID, :LOTE, 1, :DATA, :SEQ)"),
                       bind({{"ID", 100 + i}, {"LOTE", i % 2 ? 10 : 20}, {"DATA", day}, {"SEQ", 5 + i}}));
    const auto initial = sequences(*office_);
    std::vector<int> animals;
    for (const auto& [id, seq] : initial) animals.push_back(id);

    QTemporaryDir logs;
    ASSERT_TRUE(logs.isValid());
    const struct {
        QString user, password;
        unsigned seed;
    } stations[] = {{QStringLiteral("SUPERVISOR"), QString(), 11}, {QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), 29}};
    std::vector<pid_t> children;
    for (const auto& st : stations) {
        const QString log = logs.filePath(st.user);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid > 0) {
            children.push_back(pid);
            continue;
        }
        // The station: "M id seq" for a move that took place, "R message"
        // for each refusal, "O" for any other action that reported success.
        FILE* out = std::fopen(log.toLocal8Bit().constData(), "w");
        if (!out) _exit(3);
        try {
            auto c = st.password.isEmpty() ? open() : open(st.user, st.password);
            std::mt19937 random(st.seed);
            QElapsedTimer running;
            running.start();
            while (running.elapsed() < kSeconds * 1000) {
                const int choice = static_cast<int>(random() % 20);
                const int animal = animals[random() % animals.size()];
                try {
                    data::ActionTransaction action(*c);
                    if (choice < 16) {
                        const QVariant lastChange = value(*c, QStringLiteral(
                            "SELECT NVL(MAX(ID_HISTORICO_SEQ_REGISTRO), 0) FROM ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE "
                            "WHERE ID_REGISTRO_ABATE = :ID"), bind({{"ID", animal}}));
                        c->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.%1(:ID_REGISTRO_ABATE, :DATA, :CODIGO_EMPRESA, 0); "
                                                  "COMMIT; END;")
                                       .arg(choice % 2 ? QStringLiteral("ADIANTA_SEQUENCIA") : QStringLiteral("RETARDA_SEQUENCIA")),
                                   bind({{"ID_REGISTRO_ABATE", double(animal)}, {"DATA", day}, {"CODIGO_EMPRESA", 1.0}}));
                        const qint64 moved = data::valueToInteger(value(*c, QStringLiteral(
                            "SELECT COUNT(*) FROM ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID "
                            "AND ID_HISTORICO_SEQ_REGISTRO > :ANTES AND USUARIO_ALTERACAO = USER AND REORGANIZAR_SEQUENCIA = 0"),
                            bind({{"ID", animal}, {"ANTES", lastChange}})));
                        const qint64 place = data::valueToInteger(value(*c, QStringLiteral(
                            "SELECT SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID"), bind({{"ID", animal}})));
                        action.commit();
                        if (moved) std::fprintf(out, "M %d %lld\n", animal, static_cast<long long>(place));
                        else std::fprintf(out, "O\n");
                    } else {
                        c->execSQL(QStringLiteral("BEGIN ARVEN_PEC.PKG_REGISTRO_ABATE.%1(:DATA, :CODIGO_EMPRESA); COMMIT; END;")
                                       .arg(choice < 18 ? QStringLiteral("REORGANIZA_SEQUENCIA") : QStringLiteral("DESFAZER_REORGANIZACAO_SEQ")),
                                   bind({{"DATA", day}, {"CODIGO_EMPRESA", 1.0}}));
                        action.commit();
                        std::fprintf(out, "O\n");
                    }
                } catch (const Exception& e) {
                    std::fprintf(out, "R %s\n", e.message().simplified().toUtf8().constData());
                }
                std::fflush(out);
            }
        } catch (...) {
            _exit(2);
        }
        std::fclose(out);
        _exit(0);
    }

    // Meanwhile: no two animals of the day in one place, and no animal
    // outside the day's places, at any moment another station can see.
    const QString shared = QStringLiteral(
        "SELECT SEQUENCIA_ABATE, COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1 AND DATA_ABATE = :DATA "
        "GROUP BY SEQUENCIA_ABATE HAVING COUNT(*) > 1 OR SEQUENCIA_ABATE < 1");
    int reads = 0;
    std::map<pid_t, int> ended;  // pid -> exit status
    for (; ended.size() < children.size(); ++reads) {
        const auto bad = rows(*office_, shared, bind({{"DATA", day}}));
        EXPECT_TRUE(bad.empty()) << "place " << data::valueToInteger(bad.front()[0]) << " held by " << data::valueToInteger(bad.front()[1]);
        for (pid_t pid : children) {
            int status = 0;
            if (!ended.count(pid) && waitpid(pid, &status, WNOHANG) == pid) ended[pid] = status;
        }
        QThread::msleep(20);
    }
    for (const auto& [pid, status] : ended) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a station failed: " << status;
    EXPECT_GT(reads, 100);

    // Every refusal is one of the routines' own.
    std::map<QString, int> refusals;
    struct Move {
        int animal;
        qint64 place;
        QString user;
    };
    std::vector<Move> moves;
    int others = 0;
    for (const auto& st : stations) {
        QFile log(logs.filePath(st.user));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "station " << st.user.toStdString() << " wrote no log";
        for (const QByteArray& raw : log.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (line.startsWith(QLatin1String("R "))) ++refusals[line.mid(2)];
            else if (line.startsWith(QLatin1String("M "))) {
                const QStringList f = line.split(QLatin1Char(' '));
                moves.push_back({f[1].toInt(), f[2].toLongLong(), st.user});
            } else if (line == QLatin1String("O")) ++others;
        }
    }
    for (const auto& [message, count] : refusals)
        EXPECT_TRUE(message.startsWith(QStringLiteral("Não é possível desfazer a reorganização de 13/12/2024"))
                    || message.startsWith(QStringLiteral("Não há reorganização da sequência de abate a desfazer em 13/12/2024")))
            << count << " x " << message.toStdString();
    EXPECT_GT(moves.size(), 200u);
    EXPECT_GT(others, 20);

    // No move lost: each one that reported success is in the history; and
    // each animal's history is one chain from where it started to where it
    // is, every change starting where the one before left it (a change made
    // from a stale read would start elsewhere). An undone reorganisation
    // (2) gave its animals back where they were, at some moment after it.
    const auto history = rows(*office_, QStringLiteral(
        "SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE_ANTERIOR, SEQUENCIA_ABATE_ATUAL, REORGANIZAR_SEQUENCIA, USUARIO_ALTERACAO "
        "FROM ARVEN_PEC.HISTORICO_SEQ_REGISTRO_ABATE ORDER BY ID_HISTORICO_SEQ_REGISTRO"));
    std::set<std::tuple<int, qint64, QString>> recordedMoves;
    std::map<int, std::set<qint64>> possible;
    std::map<int, std::vector<qint64>> undoneRun;
    for (const auto& [id, seq] : initial) possible[id] = {seq};
    int broken = 0;
    for (const auto& h : history) {
        const int id = static_cast<int>(data::valueToInteger(h[0]));
        const qint64 from = data::valueToInteger(h[1]), to = data::valueToInteger(h[2]), kind = data::valueToInteger(h[3]);
        if (kind == 0) recordedMoves.insert({id, to, h[4].toString()});
        if (!possible[id].count(from) && ++broken <= 5) ADD_FAILURE() << "animal " << id << " changed from " << from << ", not from where it was";
        std::set<qint64> next{to};
        if (kind == 2) {
            undoneRun[id].push_back(from);
            next.insert(undoneRun[id].begin(), undoneRun[id].end());
        } else {
            undoneRun[id].clear();
        }
        possible[id] = next;
    }
    EXPECT_EQ(broken, 0);
    for (const auto& [id, seq] : sequences(*office_))
        EXPECT_TRUE(possible[id].count(seq)) << "animal " << id << " is in place " << seq << ", where its history never put it";
    int unrecorded = 0;
    for (const Move& m : moves)
        if (!recordedMoves.count({m.animal, m.place, m.user}) && ++unrecorded <= 5)
            ADD_FAILURE() << m.user.toStdString() << " moved animal " << m.animal << " to " << m.place << " and the history lost it";
    EXPECT_EQ(unrecorded, 0);
    std::printf("[   INFO   ] %d reads, %zu moves, %d other actions, refusals:", reads, moves.size(), others);
    for (const auto& [message, count] : refusals) std::printf(" %d x \"%s\";", count, message.toUtf8().constData());
    std::printf("\n");
}

// Two stations each read that DIA 700 is free in lot 10 (the duplicate rule
// reads before it writes), then each gives it to an animal of the lot: the
// database lets exactly one of them keep it, in either order of arrival.
TEST_F(TwoStations, OneDiaGivenToTwoAnimalsAtOnceStaysWithExactlyOne)
{
    for (int round = 0; round < 6; ++round) {
        const int dia = 700 + round;
        int go[2][2], ready[2][2];
        pid_t pids[2];
        for (int station = 0; station < 2; ++station) {
            ASSERT_EQ(pipe(go[station]), 0);
            ASSERT_EQ(pipe(ready[station]), 0);
            pids[station] = fork();
            ASSERT_GE(pids[station], 0);
            if (pids[station] > 0) continue;
            int outcome = 1;
            try {
                auto c = station == 0 ? open() : open(QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"));
                data::ActionTransaction action(*c);
                const qint64 taken = data::valueToInteger(value(*c, QStringLiteral(
                    "SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 10 AND ID_DIA = :DIA"), bind({{"DIA", dia}})));
                char byte = taken == 0 ? 'f' : 't';
                if (write(ready[station][1], &byte, 1) != 1 || read(go[station][0], &byte, 1) != 1) _exit(4);
                // Station 0 writes first in even rounds, station 1 in odd ones.
                if ((round + station) % 2) QThread::msleep(200);
                try {
                    c->execSQL(QStringLiteral("UPDATE ARVEN_PEC.REGISTRO_ABATE SET ID_DIA = :DIA WHERE ID_REGISTRO_ABATE = :ID"),
                               bind({{"DIA", dia}, {"ID", station == 0 ? 2 : 4}}));
                    action.commit();
                    outcome = 0;
                } catch (const EDatabaseError& e) {
                    outcome = e.message().startsWith(QLatin1String("ORA-00001")) && e.message().contains(QLatin1String("ID_DIA")) ? 10 : 11;
                }
            } catch (...) {
                outcome = 12;
            }
            _exit(outcome);
        }
        // Both have read the lot before either writes.
        for (int station = 0; station < 2; ++station) {
            char byte = 0;
            ASSERT_EQ(read(ready[station][0], &byte, 1), 1);
            EXPECT_EQ(byte, 'f') << "station " << station << " found the DIA taken before writing";
        }
        for (int station = 0; station < 2; ++station) ASSERT_EQ(write(go[station][1], "g", 1), 1);
        std::multiset<int> outcomes;
        for (pid_t pid : pids) {
            int status = 0;
            waitpid(pid, &status, 0);
            outcomes.insert(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        for (auto& p : go) close(p[0]), close(p[1]);
        for (auto& p : ready) close(p[0]), close(p[1]);
        EXPECT_EQ(outcomes, (std::multiset<int>{0, 10})) << "round " << round << " (0: kept it, 10: refused as a duplicate DIA)";
        EXPECT_EQ(data::valueToInteger(value(*office_, QStringLiteral("SELECT COUNT(*) FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_DIA = :DIA"),
                                             bind({{"DIA", dia}}))),
                  1);
        const QVariant winner = value(*office_, QStringLiteral("SELECT ID_REGISTRO_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_DIA = :DIA"),
                                      bind({{"DIA", dia}}));
        EXPECT_EQ(data::valueToInteger(winner), round % 2 ? 4 : 2) << "the station that wrote first keeps the DIA";
    }
}

}  // namespace

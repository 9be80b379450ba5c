// The committed frames must be what the scene renders now: a scene edit without
// `make frames`, or a mapping change, shows up here as differing pixels.
#include "checker.h"
#include "palette.h"
#include "ppm.h"
#include "rle8.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace framefile;

namespace {

constexpr int kFrameCount = 15;

QString name(int frame, const char *extension)
{
    return QString("frame%1.%2").arg(frame, 2, 10, QChar('0')).arg(extension);
}

} // namespace

class TestFrameRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void matchesCommittedFrame_data();
    void matchesCommittedFrame();

private:
    QTemporaryDir m_dir;
    QMap<int, QString> m_failures;
};

void TestFrameRender::initTestCase()
{
    if (QString(POVRAY_EXECUTABLE).isEmpty() || QString(POVRAY_EXECUTABLE).endsWith("-NOTFOUND"))
        QSKIP("povray is not installed");
    QVERIFY(m_dir.isValid());

    // Povray spends most of each run starting up, so run them side by side.
    const int parallel = qMax(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QProcess>> running;
    int next = 0;
    auto start = [&](int frame) {
        auto p = std::make_unique<QProcess>();
        p->setProperty("frame", frame);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(POVRAY_EXECUTABLE,
                 {"+I" SOURCE_DIR "/assets/scene/assembly.pov",
                  "+O" + m_dir.filePath(name(frame, "ppm")), "+FP", "+W450", "+H500", "-D", "-P",
                  "+WT1", QString("Declare=Frame=%1").arg(frame)});
        running.push_back(std::move(p));
    };
    while (next < kFrameCount || !running.empty()) {
        while (next < kFrameCount && int(running.size()) < parallel) start(next++);
        auto &p = running.front();
        const int frame = p->property("frame").toInt();
        if (!p->waitForFinished(240'000) || p->exitStatus() != QProcess::NormalExit ||
            p->exitCode() != 0)
            m_failures[frame] = "povray failed: " + QString::fromLocal8Bit(p->readAll().right(800));
        running.erase(running.begin());
    }
}

void TestFrameRender::matchesCommittedFrame_data()
{
    QTest::addColumn<int>("frame");
    for (int i = 0; i < kFrameCount; ++i) QTest::newRow(qPrintable(name(i, "bmp"))) << i;
}

void TestFrameRender::matchesCommittedFrame()
{
    QFETCH(int, frame);
    QVERIFY2(!m_failures.contains(frame), qPrintable(m_failures.value(frame)));

    const RgbImage rendered = readPpm(m_dir.filePath(name(frame, "ppm")).toStdString());
    QCOMPARE(rendered.width, kFrameWidth);
    QCOMPARE(rendered.height, kFrameHeight);
    const std::vector<std::uint8_t> mapped = mapToPalette(rendered.pixels);

    const QString committedPath = SOURCE_DIR "/assets/frames/" + name(frame, "bmp");
    std::string problem;
    const auto committed = decodeBmp(readFile(committedPath.toStdString()), &problem);
    QVERIFY2(committed, qPrintable(committedPath + ": " + QString::fromStdString(problem)));

    int differing = 0;
    int firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        if (mapped[i] == committed->pixels[i])
            continue;
        if (differing++ == 0) {
            firstX = int(i % kFrameWidth);
            firstY = int(i / kFrameWidth);
        }
    }
    QVERIFY2(differing == 0,
             qPrintable(QString("%1 pixels differ from the fresh render, first at (%2, %3); "
                                "run `make frames`")
                            .arg(differing).arg(firstX).arg(firstY)));
}

QTEST_GUILESS_MAIN(TestFrameRender)
#include "tst_framerender.moc"

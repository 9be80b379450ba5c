// The committed frames must be what the scene renders now: a scene edit without
// `make frames`, or a mapping change, shows up here as differing pixels. The render
// goes through framebmp's own render command, so the povray settings live in one place.
#include "checker.h"
#include "framelist.h"
#include "rle8.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace framefile;

namespace {

QString name(int frame)
{
    const std::string_view file = framelist::files[std::size_t(frame)];
    return QString::fromUtf8(file.data(), qsizetype(file.size()));
}

// The end of the log of each povray pass that framebmp reports as failed. The
// logs live in the temporary directory, which goes with the test, so this is
// the only chance to see why povray failed.
QString failedPassLogs(const QString &renderOutput)
{
    constexpr int kLines = 20;
    static const QRegularExpression named("povray failed, see (.+\\.log)$",
                                          QRegularExpression::MultilineOption);
    QString tails;
    for (const QRegularExpressionMatch &match : named.globalMatch(renderOutput)) {
        const QString path = match.captured(1);
        QFile log(path);
        if (!log.open(QIODevice::ReadOnly)) {
            tails += QString("\n%1: %2\n").arg(path, log.errorString());
            continue;
        }
        // Progress lines end in a carriage return alone.
        const QStringList lines = QString::fromLocal8Bit(log.readAll())
                                      .split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts);
        tails += QString("\n--- the last lines of %1 ---\n").arg(path) +
                 lines.mid(std::max<qsizetype>(0, lines.size() - kLines)).join('\n') + '\n';
    }
    return tails;
}

} // namespace

class TestFrameRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void matchesCommittedFrame_data();
    void matchesCommittedFrame();

private:
    QTemporaryDir m_dir;
};

void TestFrameRender::initTestCase()
{
    if (QString(POVRAY_EXECUTABLE).isEmpty() || QString(POVRAY_EXECUTABLE).endsWith("-NOTFOUND"))
        QSKIP("povray is not installed");
    QVERIFY(m_dir.isValid());

    QProcess render;
    render.setProcessChannelMode(QProcess::MergedChannels);
    render.start(FRAMEBMP, {"render", POVRAY_EXECUTABLE, SOURCE_DIR "/assets/scene/assembly.pov",
                            m_dir.filePath("frames"), m_dir.filePath("work")});
    QVERIFY2(render.waitForFinished(240'000), "framebmp render did not finish");
    const QString output = QString::fromLocal8Bit(render.readAll());
    const bool rendered = render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0;
    // Printed apart: a failure message is cut short after a thousand characters.
    if (!rendered)
        qWarning().noquote() << "framebmp render:\n" + output + failedPassLogs(output);
    QVERIFY2(rendered, "framebmp render failed; its messages and povray's logs are above");
}

void TestFrameRender::matchesCommittedFrame_data()
{
    QTest::addColumn<int>("frame");
    for (int i = 0; i < framelist::count; ++i)
        QTest::newRow(qPrintable(name(i))) << i;
}

void TestFrameRender::matchesCommittedFrame()
{
    QFETCH(int, frame);
    std::string problem;
    const QString renderedPath = m_dir.filePath("frames/" + name(frame));
    const auto rendered = decodeBmp(readFile(renderedPath.toStdString()), &problem);
    QVERIFY2(rendered, qPrintable(renderedPath + ": " + QString::fromStdString(problem)));

    const QString committedPath = FRAME_DIR "/" + name(frame);
    const auto committed = decodeBmp(readFile(committedPath.toStdString()), &problem);
    QVERIFY2(committed, qPrintable(committedPath + ": " + QString::fromStdString(problem)));

    int differing = 0;
    int firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < rendered->pixels.size(); ++i) {
        if (rendered->pixels[i] == committed->pixels[i])
            continue;
        if (differing++ == 0) {
            firstX = int(i % kFrameWidth);
            firstY = int(i / kFrameWidth);
        }
    }
    QVERIFY2(differing == 0,
             qPrintable(QString("%1 pixels differ from the fresh render, first at (%2, %3); "
                                "run `make frames`")
                            .arg(differing)
                            .arg(firstX)
                            .arg(firstY)));
}

QTEST_GUILESS_MAIN(TestFrameRender)
#include "tst_framerender.moc"

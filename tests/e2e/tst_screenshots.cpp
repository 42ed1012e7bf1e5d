// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the views: the main window at its picture size, and the
// resistivity section and contour map really drawn, not blank canvases.
#include "ScreenshotSession.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowPictures();
    void colouredCanvas_data();
    void colouredCanvas();
    void savedFiles();

private:
    ScreenshotSession::Pictures m_pictures;
};

void TestScreenshots::initTestCase()
{
    ScreenshotSession session;
    QVERIFY2(session.render(&m_pictures), qPrintable(session.errorString()));
}

void TestScreenshots::windowPictures()
{
    QCOMPARE(m_pictures.pointView.size(), ScreenshotSession::windowSize());
    QCOMPARE(m_pictures.lineView.size(), ScreenshotSession::windowSize());
    QVERIFY(!m_pictures.contourMap.isNull());
    QVERIFY(m_pictures.recordingsPanel.width() > 400 && m_pictures.recordingsPanel.height() > 150);
    // The two views differ: the line view replaced the point view.
    QVERIFY(m_pictures.pointView != m_pictures.lineView);
}

void TestScreenshots::colouredCanvas_data()
{
    QTest::addColumn<QImage>("canvas");
    QTest::newRow("section") << m_pictures.sectionCanvas;
    QTest::newRow("contour map") << m_pictures.contourCanvas;
}

// A colour-mapped raster has many colours and no colour that covers most of
// the canvas; an empty plot is one background colour with a few grid lines.
void TestScreenshots::colouredCanvas()
{
    QFETCH(QImage, canvas);
    QVERIFY(!canvas.isNull());
    QVERIFY(canvas.width() > 200 && canvas.height() > 100);
    const QImage image = canvas.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[line[x]];
    }
    int largest = 0;
    for (int n : counts)
        largest = qMax(largest, n);
    const int pixels = image.width() * image.height();
    QVERIFY2(counts.size() >= 20, qPrintable(QStringLiteral("%1 colours").arg(counts.size())));
    QVERIFY2(largest < pixels / 2, qPrintable(QStringLiteral("one colour covers %1 of %2 pixels").arg(largest).arg(pixels)));
}

void TestScreenshots::savedFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("docs"));
    ScreenshotSession session;
    QVERIFY2(session.save(m_pictures, out), qPrintable(session.errorString()));
    const QList<QPair<QString, QImage> > files = {{QStringLiteral("point-view.png"), m_pictures.pointView},
                                                  {QStringLiteral("line-view.png"), m_pictures.lineView},
                                                  {QStringLiteral("contour-map.png"), m_pictures.contourMap},
                                                  {QStringLiteral("recordings-panel.png"), m_pictures.recordingsPanel}};
    for (const auto &file : files) {
        QImage read(out + QLatin1Char('/') + file.first);
        QVERIFY2(!read.isNull(), qPrintable(file.first));
        QCOMPARE(read.size(), file.second.size());
    }

    // A place that cannot be a directory is reported, not ignored.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!session.save(m_pictures, blocker.fileName()));
    QVERIFY(!session.errorString().isEmpty());
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"

// File-dialog filters in the platform's "Desc|patterns|...||" form turned into Qt's.

#include "framework/file_filter.h"

#include <QTest>

class TestFrameworkFileFilter : public QObject {
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("qt");
        // In the patterns, "; " becomes a space. The JPEG description's own "(*.jpg;*.jpeg)" does
        // not match "(*.jpg *.jpeg)", so the converted patterns are appended. The Gif and BMP
        // descriptions already end in their patterns and are left unchanged.
        QTest::newRow("open image") << "JPEG Files(*.jpg;*.jpeg)|*.jpg; *.jpeg|Gif Files (*.gif)|*.gif|BMP Files (*.bmp)|*.bmp||"
                                    << QStringList{"JPEG Files(*.jpg;*.jpeg) (*.jpg *.jpeg)", "Gif Files (*.gif)",
                                                   "BMP Files (*.bmp)"};
        // The pattern *.* becomes *, so file names without a dot also match.
        QTest::newRow("all files matches undotted names") << "All Files(*.*)|*.*||"
                                                          << QStringList{"All Files(*.*) (*)"};
        QTest::newRow("description without patterns") << "Text|*.txt||" << QStringList{"Text (*.txt)"};
        // The closing bars are optional.
        QTest::newRow("no closing bars") << "Text|*.txt" << QStringList{"Text (*.txt)"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void conversion()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, qt);
        QCOMPARE(QtNameFilters(platform), qt);
        // The single-string form is the same list joined with ";;".
        QCOMPARE(QtFileDialogFilter(platform), qt.join(QStringLiteral(";;")));
    }
};

QTEST_MAIN(TestFrameworkFileFilter)
#include "test_framework_file_filter.moc"

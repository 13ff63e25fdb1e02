// Writes a picture of the demo list and a printout of it as PDF:
//   listctrlext_demo <directory>  ->  listctrlext-demo.png, listctrlext-print.pdf
#include "listctrl/listctrlext.h"
#include "tests/listctrl/listdemo.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdio>

int main(int argc, char** argv)
{
    // A platform already named in the environment is kept; otherwise the offscreen platform lets
    // the program run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument names the output directory; with no argument the files go to the current
    // directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    CListCtrlExt list;
    FillDemoList(list);
    list.setButtonCallback([](int, int) { return QStringLiteral("chosen.sh"); });
    list.resize(700, 150);
    list.show();
    list.selectRow(2);
    // An open editor, as after a click on the delay of the overload row.
    const QRect delay = list.cellRect(3, 2);
    // The validation callback accepts every value. It is set before the synthetic press reaches
    // the viewport.
    list.setValidationCallback([] { return true; });
    QMouseEvent press(QEvent::MouseButtonPress, delay.center(),
                      list.viewport()->mapToGlobal(delay.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    // editBox() is null when the press opened no edit box, so the text is typed only into an
    // editor that exists.
    if (list.editBox())
        list.editBox()->setText("120");
    list.setShowSelectionAlways(true);
    const QString png = out.filePath("listctrlext-demo.png");
    // grab() renders the whole widget, heading and open editor included, so the picture shows the
    // edit in progress.
    if (!list.grab().save(png)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
        return 1;
    }

    // Ending the edit closes the editor without storing its text, so "120" never reaches the cell
    // that is printed.
    list.endEditing();
    // Adds 70 rows whose texts follow i. Column 2 gets (i * 37) % 400, so i = 7 gives 259. Column
    // 3 alternates between the two texts. Every fifth row gets the long note in column 5, and
    // every third row a ticked check cell in column 1.
    for (int i = 0; i < 70; ++i) {
        const int row =
            list.insertItem(list.rowCount(), QStringLiteral("Logged event %1").arg(i + 1), i % 3);
        list.setItemText(row, 2, QString::number((i * 37) % 400));
        list.setItemText(row, 3, i % 2 ? "Broadcast" : "Log only");
        list.setItemText(row, 5, i % 5 ? "" : "Repeated every five minutes until cleared");
        list.makeCheckCell(row, 1, i % 3 == 0);
    }
    CListPrintSettings settings;
    settings.font = DejaVuSans(40);
    const QString pdf = out.filePath("listctrlext-print.pdf");
    // printToPdf returns false when the PDF cannot be written; the program then exits with status
    // 1, as it does for the picture.
    if (!list.printToPdf(pdf, settings)) {
        std::fprintf(stderr, "cannot print to %s\n", qPrintable(pdf));
        return 1;
    }
    // On success the two written paths go to standard output, one per line.
    std::printf("%s\n%s\n", qPrintable(png), qPrintable(pdf));
    return 0;
}

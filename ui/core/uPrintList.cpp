/*
 * Prints a table as text cells in two steps. PrintedListOf copies the visible columns and the
 * top-level rows into a TPrintedList, after which neither the model nor the view is needed.
 * PrintList draws that copy page by page, and PreviewList has it drawn whenever the preview asks
 * for pages.
 */
#include "ui/core/uPrintList.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <numeric>

using namespace Qt::StringLiterals;

TPrintedList PrintedListOf(const QAbstractItemModel &Model, const QHeaderView &Header, const QString &Title)
{
    TPrintedList List;
    List.Title = Title;
    QList<int> Columns;
    for (int Visual = 0; Visual < Header.count(); ++Visual) {
        // With column 2 dragged to the front and column 0 hidden, Columns becomes {2, 1}; headers,
        // widths and cells all follow that order.
        const int Logical = Header.logicalIndex(Visual);
        if (Header.isSectionHidden(Logical))
            continue;
        Columns << Logical;
        List.Headers << Model.headerData(Logical, Qt::Horizontal).toString();
        List.Widths << Header.sectionSize(Logical);
    }
    for (int R = 0; R < Model.rowCount(); ++R) {
        QStringList Row;
        for (int C : Columns)
            Row << Model.index(R, C).data().toString();
        List.Rows << Row;
    }
    return List;
}

bool PrintList(QPrinter &Printer, const TPrintedList &List)
{
    QPainter Painter;
    if (!Painter.begin(&Printer))
        return false;
    const QRect Page = Painter.viewport();
    // At least 1, so a list without columns does not divide by zero. Columns of 200 and 400 on a
    // page 4800 wide give a scale of 8 and cells of 1600 and 3200.
    const int ScreenWidth = std::max(1, std::accumulate(List.Widths.cbegin(), List.Widths.cend(), 0));
    const double Scale = double(Page.width()) / ScreenWidth;
    QFont Font = Painter.font();
    Font.setPointSizeF(8);
    QFont Bold = Font;
    Bold.setBold(true);
    Painter.setFont(Font);
    // Measured after setFont, in the printer's units: a font height of 100 gives rows of 150 and a
    // Pad of 37.
    const int LineHeight = Painter.fontMetrics().height() * 3 / 2;
    const int Pad = LineHeight / 4;

    int Y = 0;
    const auto DrawRow = [&](const QStringList &Cells, const QFont &RowFont) {
        Painter.setFont(RowFont);
        int X = 0;
        for (int C = 0; C < List.Widths.size(); ++C) {
            const int W = int(List.Widths.at(C) * Scale);
            const QRect Cell(X + Pad, Y, W - 2 * Pad, LineHeight);
            // Shortened by the metrics of the row's own font, set above. value(C) gives an empty
            // text when a row has too few cells.
            Painter.drawText(Cell, Qt::AlignVCenter | Qt::AlignLeft,
                             Painter.fontMetrics().elidedText(Cells.value(C), Qt::ElideRight, Cell.width()));
            X += W;
        }
        Y += LineHeight;
    };
    const auto StartPage = [&] {
        Y = 0;
        QFont TitleFont = Bold;
        TitleFont.setPointSizeF(11);
        Painter.setFont(TitleFont);
        Painter.drawText(QRect(0, 0, Page.width(), LineHeight * 2), Qt::AlignVCenter | Qt::AlignLeft, List.Title);
        Y = LineHeight * 2;
        DrawRow(List.Headers, Bold);
        Painter.drawLine(0, Y, Page.width(), Y);
    };
    StartPage();
    for (const QStringList &Row : List.Rows) {
        // Tested before drawing, so no empty last page appears. Title and header take three line
        // heights: with 150 on a page 1000 high, rows go at 450, 600 and 750, and the next one
        // opens a new page.
        if (Y + LineHeight > Page.height()) {
            Printer.newPage();
            StartPage();
        }
        DrawRow(Row, Font);
    }
    return Painter.end();
}

void PreviewList(QWidget *Parent, const TPrintedList &List)
{
    QPrintPreviewDialog Dialog(Parent);
    Dialog.setObjectName(u"dlgPrintPreview"_s);
    Dialog.setWindowTitle(u"Podgląd wydruku"_s);
    // The signal can come more than once, and List is held by reference; it stays valid because
    // exec blocks until the preview closes.
    QObject::connect(&Dialog, &QPrintPreviewDialog::paintRequested, &Dialog,
                     [&List](QPrinter *Printer) { PrintList(*Printer, List); });
    Dialog.resize(1000, 760);
    Dialog.exec();
}

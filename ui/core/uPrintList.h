#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QHeaderView;
class QPrinter;
class QWidget;

// A list as printed: a title line, the column header and the rows, with the columns and widths
// shown on screen, scaled to the page width and broken over as many pages as it needs (the
// header repeated on each).
struct TPrintedList
{
    QString Title;
    QStringList Headers;
    QList<int> Widths; // screen pixels
    QList<QStringList> Rows;
};

// The visible columns of a view's header in their shown order, with the model's texts.
TPrintedList PrintedListOf(const QAbstractItemModel &Model, const QHeaderView &Header, const QString &Title);
// Draws the list on the printer; false when the printer could not be started.
bool PrintList(QPrinter &Printer, const TPrintedList &List);
// The print preview dialog over Parent; printing from it goes to the chosen printer.
void PreviewList(QWidget *Parent, const TPrintedList &List);

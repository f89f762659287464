#pragma once

#include <QList>
#include <QString>

// The read-only view of an accepted day ("PalyList" file): what the history window lists.
class TDayHistoryView
{
public:
    struct TLine
    {
        QString Hour;
        QString Artist;
        QString Title;
        QString Time; // as written in the file
        bool Blank = false;
    };

    // Empties the view and reads FileName; true only when the list was read. A file without
    // the list or one that cannot be parsed is logged under "Historia".
    bool LoadHistoryView(const QString &FileName);
    void Clear();

    const QList<TLine> &Lines() const { return FLines; }
    const QString &FileName() const { return FFileName; }

private:
    QList<TLine> FLines;
    QString FFileName;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The name=value line file that the playout system keeps beside each audio file (".dat").
// Reading is tolerant of anything: line ends CR, LF or CR LF, keys in any letter case,
// duplicate keys, lines without "=", bytes the code page does not define. Every line keeps the
// bytes it was read with until a setter replaces it, so a write changes only the lines it owns
// and other programs' keys survive byte for byte, in place. Lines are always written with CR LF.
class TDatFile
{
public:
    struct TLine
    {
        QByteArray Raw; // the line as read, without its line end
        QString Name;   // text before the first "=", untrimmed; empty without "="
        QString Value;  // text after the first "="
        bool HasSeparator = false;
    };

    bool LoadFromFile(const QString &FileName, QString *ErrorText = nullptr);
    void LoadFromBytes(const QByteArray &Bytes);
    QByteArray ToBytes() const;
    // Replaces the file atomically; false with the reason in ErrorText on failure.
    bool SaveToFile(const QString &FileName, QString *ErrorText = nullptr) const;

    int Count() const { return int(FLines.size()); }
    bool IsEmpty() const { return FLines.isEmpty(); }
    const TLine &Line(int Index) const { return FLines.at(Index); }
    void Delete(int Index) { FLines.removeAt(Index); }

    // First line whose name equals Key without regard to letter case, -1 when none.
    int IndexOfName(const QString &Key) const;
    bool Contains(const QString &Key) const { return IndexOfName(Key) >= 0; }
    QString Value(const QString &Key) const;
    // The value of the first line named Key, removing that line; empty when there is none.
    QString Take(const QString &Key);
    // A non-empty value replaces the first line named Key in place (or is appended); an empty
    // value deletes that line.
    void SetValue(const QString &Key, const QString &Value);

    static TLine MakeLine(const QString &Name, const QString &Value);
    // Lines ended by CR, LF or CR LF; a final line end does not start another line.
    static QList<QByteArray> SplitLines(const QByteArray &Bytes);

private:
    QList<TLine> FLines;
};

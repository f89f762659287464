/*
 * Turns the lines of a gap's information text into the one string that is stored, and back.
 * DecodeBlankInfo tells the two non-service forms apart by the first character alone, so both
 * functions must keep to the same quoting rules.
 */
#include "clocks/uBlankInfoText.h"

using namespace Qt::StringLiterals;

namespace {

// DecodeBlankInfo ends an unquoted item at a blank or comma and starts quoting at a quote, so a
// line holding one of these can't stand bare in the list.
bool NeedsQuotes(const QString &Line)
{
    for (QChar C : Line)
        if (C == u' ' || C == u',' || C == u'"' || C.unicode() < 32)
            return true;
    return false;
}

} // namespace

QString EncodeBlankInfo(const QStringList &Lines, bool Service)
{
    if (Service) {
        QString Text;
        for (const QString &Line : Lines)
            Text += Line + u' ';
        return Text;
    }
    if (Lines.size() == 1 && !Lines.first().contains(u'"'))
        return Lines.first();
    // Only a text that begins with a quote is read back as several lines, so the first line is
    // always quoted when there are more; the others only where they need it.
    QStringList Items;
    for (const QString &Line : Lines) {
        if (NeedsQuotes(Line) || Items.isEmpty())
            Items << u'"' + QString(Line).replace(u"\""_s, u"\"\""_s) + u'"';
        else
            Items << Line;
    }
    return Items.join(u',');
}

QStringList DecodeBlankInfo(const QString &Text, bool Service)
{
    // Without a leading quote the whole text is one line, commas and blanks included; an empty
    // text gives one empty line.
    if (Service || !Text.startsWith(u'"'))
        return {Text};
    QStringList Lines;
    QString Item;
    bool Quoted = false;
    bool HasItem = false;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text.at(I);
        if (Quoted) {
            // Inside quotes a doubled quote is one character of the text and a single one ends the
            // quoting: the lines a"b and c are stored as "a""b",c and come back unchanged.
            if (C == u'"' && I + 1 < Text.size() && Text.at(I + 1) == u'"') {
                Item += C;
                ++I;
            } else if (C == u'"') {
                Quoted = false;
            } else {
                Item += C;
            }
        } else if (C == u'"') {
            Quoted = true;
            HasItem = true;
        } else if (C == u',' || C == u' ') {
            // HasItem keeps a quoted empty item, while a blank next to a comma adds nothing.
            if (HasItem || !Item.isEmpty())
                Lines << Item;
            Item.clear();
            HasItem = false;
        } else {
            Item += C;
            HasItem = true;
        }
    }
    if (HasItem || !Item.isEmpty())
        Lines << Item;
    return Lines;
}

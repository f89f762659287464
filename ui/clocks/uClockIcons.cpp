/*
 * Draws a 16 by 16 icon for a clock item kind, a white letter on a coloured rounded square, and
 * keeps it in a static map for later calls.
 */
#include "ui/clocks/uClockIcons.h"

#include "clocks/uCategory.h"

#include <QPainter>
#include <QPixmap>

#include <map>

using namespace Qt::StringLiterals;

QIcon ClockKindIcon(std::optional<TClockObjType> Kind)
{
    // The optional itself is the key, so a missing kind has its own entry beside Undefined, though
    // both draw the grey "?".
    static std::map<std::optional<TClockObjType>, QIcon> Cache;
    if (auto It = Cache.find(Kind); It != Cache.end())
        return It->second;
    struct TLook
    {
        QColor Color;
        QString Letter;
    };
    TLook Look{QColor(128, 128, 128), u"?"_s};
    switch (Kind.value_or(TClockObjType::Undefined)) {
    case TClockObjType::Category: Look = {QColor(40, 110, 200), u"K"_s}; break;
    case TClockObjType::DetailPlayList: Look = {QColor(30, 150, 70), u"L"_s}; break;
    case TClockObjType::Blank: Look = {QColor(200, 120, 20), u"P"_s}; break;
    case TClockObjType::Broadcast: Look = {QColor(140, 40, 160), u"A"_s}; break;
    default: break;
    }
    QPixmap Pixmap(16, 16);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBrush(Look.Color);
    Painter.setPen(Look.Color.darker());
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    Painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    Painter.setPen(Qt::white);
    QFont Font = Painter.font();
    Font.setPixelSize(11);
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Look.Letter);
    // Painting must end before the pixmap is copied into the icon.
    Painter.end();
    return Cache[Kind] = QIcon(Pixmap);
}

/*
 * Keeps four schedule settings in step with one XML element and turns the hour span into a window
 * of the day. Load resets the fields and then lets the shared restriction loader fill them through
 * a callback. The setters raise the modified flag only on a real change, and Save writes nothing
 * without that flag.
 */
#include "rules/uArSeparations.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"
#include "rules/uArRestrictions.h"

#include <algorithm>

std::unique_ptr<TArSeparations> ArSeparations;

namespace {
const QString RootTag = QStringLiteral("schedule");
constexpr qint64 MsPerMinute = 60000;
constexpr qint64 LastMsOfDay = 86399999;
} // namespace

QString TArSeparations::FileName()
{
    return QStringLiteral("rozklad.xml");
}

void TArSeparations::Load()
{
    // Defaults come first because a missing file never runs the reader, and values of an earlier
    // load would otherwise survive.
    FDefActive = false;
    FNoBlockDayCount = FBlockDayCount = FHours = 1;
    LoadRestrictionFile(
        FileName(), RootTag,
        [this](TTagNode *Root) {
            FDefActive = TextToBool(Root->Attr(QStringLiteral("defActive")), false);
            FNoBlockDayCount = Root->AttrInt(QStringLiteral("noBlockDayCount"), 1);
            FBlockDayCount = ReadBoundedInt(Root, QStringLiteral("blockDayCount"), 1, 0, MaxBlockDayCount, FFileState);
            FHours = ReadBoundedInt(Root, QStringLiteral("hours"), 1, 0, MaxHours, FFileState);
        },
        FFileState);
    // Cleared even when the reader clamped a value, so loading alone never causes a rewrite.
    FModified = false;
}

QStringList TArSeparations::FileLines() const
{
    return {QStringLiteral("<%1 defActive=\"%2\" noBlockDayCount=\"%3\" blockDayCount=\"%4\" hours=\"%5\">")
                .arg(RootTag, BoolToText(FDefActive))
                .arg(FNoBlockDayCount)
                .arg(FBlockDayCount)
                .arg(FHours),
            QStringLiteral("</%1>").arg(RootTag)};
}

TSaveResult TArSeparations::Save()
{
    if (!FModified)
        return {};
    TSaveResult Result = SaveRestrictionFile(FileName(), FileLines(), FFileState);
    if (Result)
        FModified = false;
    return Result;
}

void TArSeparations::SetDefActive(bool Value)
{
    if (FDefActive == Value)
        return;
    FDefActive = Value;
    FModified = true;
}

void TArSeparations::SetCount(int &Field, int Value)
{
    if (Field == Value)
        return;
    Field = Value;
    FModified = true;
}

// Minute 600 with 1 hour gives 540 * 60000 = 32400000. Minute 30 would give a negative start and
// is held at 0, so the window never reaches into the day before.
int TArSeparations::WindowStartMs(int MinuteOfDay) const
{
    return int(std::clamp<qint64>((qint64(MinuteOfDay) - qint64(FHours) * 60) * MsPerMinute, 0, LastMsOfDay));
}

int TArSeparations::WindowEndMs(int MinuteOfDay) const
{
    return int(std::clamp<qint64>((qint64(MinuteOfDay) + qint64(FHours) * 60) * MsPerMinute, 0, LastMsOfDay));
}

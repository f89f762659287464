#include "db/uSongEdits.h"

#include <gtest/gtest.h>

// The properties dialog stores nothing until these pass, and sends the user to the first field
// at fault.
TEST(SongRecordCheck, CollectsEveryFaultAndPointsAtTheFirst)
{
    struct TCase
    {
        const char *Artist;
        const char *Title;
        const char *Time;
        bool NeedsTime;
        QString Message;
        TSongRecordField First;
    };
    const QString NoArtist = QStringLiteral("Pole \"Wykonawca\" nie może być puste.\r\n");
    const QString NoTitle = QStringLiteral("Pole \"Tytuł\" nie może być puste.\r\n");
    const QString NoTime = QStringLiteral("Pole \"Czas\" musi być wypełnione.");
    const TCase Cases[] = {
        {"A", "T", "03:10", true, {}, TSongRecordField::None},
        {"  ", "T", "03:10", true, NoArtist, TSongRecordField::Artist}, // blanks are no name
        {"A", "", "03:10", true, NoTitle, TSongRecordField::Title},
        {"", "", "03:10", true, NoArtist + NoTitle, TSongRecordField::Artist},
        // The time sits on a page of its own, so it is shown first even after other faults.
        {"", "T", " ", true, NoArtist + NoTime, TSongRecordField::Time},
        // An import candidate takes its time from its file.
        {"A", "T", "", false, {}, TSongRecordField::None},
    };
    for (const TCase &C : Cases) {
        const TSongRecordCheck Check = CheckSongRecord(QString::fromUtf8(C.Artist), QString::fromUtf8(C.Title),
                                                       QString::fromUtf8(C.Time), C.NeedsTime);
        EXPECT_EQ(Check.Message, C.Message) << C.Artist << "|" << C.Title << "|" << C.Time;
        EXPECT_EQ(Check.First, C.First) << C.Artist << "|" << C.Title << "|" << C.Time;
    }
}

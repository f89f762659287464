/*
 * Builds small playlists in memory, exports them to mix files and checks the files, the questions
 * asked and the return values. Most tests add rows with AddSong and AddBlank, run an export into
 * the home folder and read single fields back from the numbered position blocks. Answers are put
 * into Questions before the export and the texts asked collect there, so tests that count them
 * over several exports clear them in between. Other tests call the timing, text and profile
 * functions directly with tables of cases. The tests over days write playlist files to disk and
 * let the exporter load them.
 */
#include "ExportsTestEnv.h"

#include "rules/uTimeProfilesManager.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using TAnswer = IMixExportQuestions::TShortenAnswer;

namespace {

class MixExportTest : public TExportsTestEnv
{
protected:
    QString Out() const { return HomeFile(u"out.mix"_s); }

    // The playlist of day.mix: a song with a new beginning, a jingle, an advertisement block, a
    // service item and a blank titled with a clock item's comma text.
    void BuildDay()
    {
        TResultSongData &Song = AddSong(Ms("10:00:00"), 180000, u"Wiosna"_s);
        // For this start and length MixTiming gives an emission of 35998000, that is 09:59:58, and
        // leaves the slot at the full 180 s.
        Song.NBegin = 2000;
        Song.NEnd = 178000;
        Song.FadeOut = 175000;
        Song.Outro = 170000;
        Song.Intro = 15000;
        Song.Mix = 176000;
        Song.ArtName = u"Zespół Łódź"_s;
        Song.Composer = u"Jan Kowalski"_s;
        Song.Author = u"Anna Nowak"_s;
        Song.Producer = u"Prod"_s;
        Song.Company = u"Wytwórnia"_s;
        Song.AlbumTitle = u"Album"_s;
        Song.PublYear = 1999;
        Song.Path = u"D:/Muzyka/"_s;
        Song.FileName = u"wiosna.mp3"_s;
        // Each row starts where the one before ends: 10:03:00 + 5 s = 10:03:05, + 120 s =
        // 10:05:05, + 60 s = 10:06:05. No slot differs from its row's time, so the whole day
        // exports without a question. Moving one start would bring up an overrun or a shortening.
        AddBlank(Ms("10:03:00"), 5000, u"Dżingiel"_s, u"2"_s, u"Jingle stacji"_s);
        AddBlank(Ms("10:03:05"), 120000, u"Reklama o"_s, u"3"_s, u"Reklama o"_s);
        AddBlank(Ms("10:05:05"), 60000, u"Serwis"_s, u"14"_s, u"#SERWIS 0 $H:$M"_s);
        // Two quoted entries, the second with doubled quotes inside. DecodeMixTitle puts a blank
        // after each entry and halves the doubled quotes, so this reads Linia pierwsza Linia
        // "druga" with a blank at the end.
        AddBlank(Ms("10:06:05"), 10000, u"Dżingiel"_s, u"2"_s, uR"("Linia pierwsza","Linia ""druga""")"_s);
    }
};

TEST_F(MixExportTest, WholeDayMatchesThePlayoutFormatByteForByte)
{
    BuildDay();
    ASSERT_TRUE(ExportAll(Out()));
    // Raw bytes are compared, so a change in encoding or line ends fails here even if the text
    // looks the same.
    EXPECT_EQ(ReadFileBytes(Out()), ReadFileBytes(TestDataPath(u"exports/day.mix"_s)));
    EXPECT_TRUE(Questions->Overruns.isEmpty());
    EXPECT_TRUE(Questions->Shortenings.isEmpty());
}

TEST_F(MixExportTest, EmptySelectionWritesOnlyTheHeaderWithCountZero)
{
    BuildDay();
    TPlaylistMixExport Export(Questions);
    // With true as the last argument the empty list is a real selection of nothing.
    // DontShowAgainKeepsTheStoredAnswerForLaterSongs passes the same empty list with false and
    // gets the playlist's rows.
    ASSERT_TRUE(Export.ExportToMix(RowList(), {}, Out(), true));
    // The count is the fourth line, after the version, an empty line and the heading, which is why
    // other tests read it with at(3).
    EXPECT_EQ(ReadFileBytes(Out()), QByteArray("Wersja 2.0\r\n\r\n;Pozycje:\r\nPOZYCJI=0\r\n"));
}

TEST_F(MixExportTest, SelectionUsesThePlaylistsNextEntryForTheGap)
{
    // The second row is not exported, but its start still ends the first row's slot: 180 s
    // against a recording of 170 s is an overrun even though the row's own time is 170 s.
    AddSong(Ms("08:00:00"), 170000);
    AddSong(Ms("08:03:00"), 200000);
    TPlaylistMixExport Export(Questions);
    // The whole list is passed together with the index 0, so the exporter can still see row 1 as
    // the next entry. A list cut down to the selected row would lose the gap.
    ASSERT_TRUE(Export.ExportToMix(RowList(), {0}, Out(), true));
    ASSERT_EQ(Questions->Overruns.size(), 1);
    EXPECT_TRUE(Questions->Overruns[0].contains(u"o 10 sekund"_s));
    EXPECT_EQ(FileLines(Out()).at(3), u"POZYCJI=1"_s);
}

TEST(MixTimingTest, DerivedValues)
{
    struct TCase
    {
        const char *Name;
        int Hour, Time, NBegin, Overlap;
        bool HasNext;
        int NextHour;
        // Emission is the start less Shift. Slot is the gap to the next start, or the row's own
        // time when there is no gap. Planned is the slot plus a positive overlap, which counts
        // only when there is a gap.
        int Shift, Emission, Slot, Planned;
        bool HasGap;
    };
    // In the overlap case the gap is 4000 - 0 = 4000 and Planned is 4000 + 1500 = 5500; an overlap
    // of -1 leaves it at 4000. In the second case the new beginning of 1000 is not smaller than
    // the start of 1000, so nothing is shifted. In the last case the next start of 1000 lies
    // before 86000000, so the row's own 9000 is used and the overlap is ignored.
    const TCase Cases[] = {
        {"new beginning shifts emission", 36000000, 180000, 2000, 0, true, 36180000, 2000, 35998000, 180000, 180000,
         true},
        {"no shift at or past the start", 1000, 5000, 1000, 0, true, 6000, 0, 1000, 5000, 5000, true},
        {"overlap lengthens planned", 0, 5000, 0, 1500, true, 4000, 0, 0, 4000, 5500, true},
        {"unset overlap adds nothing", 0, 5000, 0, -1, true, 4000, 0, 0, 4000, 4000, true},
        {"last entry has no gap", 1000, 7000, 0, 1500, false, 0, 0, 1000, 7000, 7000, false},
        {"next past midnight has no gap", 86000000, 9000, 0, 1500, true, 1000, 0, 86000000, 9000, 9000, false},
    };
    for (const TCase &C : Cases) {
        TResultSongData Entry;
        Entry.Hour = C.Hour;
        Entry.SetPlayTime(C.Time);
        Entry.NBegin = C.NBegin;
        Entry.MixedOverlap = C.Overlap;
        TResultSongData Next;
        Next.Hour = C.NextHour;
        // A null next entry is how the last row of a playlist is passed in.
        const TMixTiming T = MixTiming(Entry, C.HasNext ? &Next : nullptr);
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(T.Shift, C.Shift);
        EXPECT_EQ(T.Emission, C.Emission);
        EXPECT_EQ(T.HasGap, C.HasGap);
        EXPECT_EQ(T.Slot, C.Slot);
        EXPECT_EQ(T.Planned, C.Planned);
    }
}

TEST(MixTextsTest, SecondsTextAndTitleDecoding)
{
    // Whole seconds have no decimals, otherwise there are always three: 1050 keeps its last zero
    // as 1.050. Minutes are not split off, so 61010 stays 61.010.
    const std::pair<int, const char *> Seconds[] = {{1050, "1.050"}, {2000, "2"}, {999, "0.999"}, {61010, "61.010"}};
    for (const auto &[Value, Text] : Seconds)
        EXPECT_EQ(MixSecondsText(Value), QString::fromLatin1(Text)) << Value;

    // A title without quotes comes back unchanged, with no blank added. In the others, commas and
    // blanks outside quotes separate entries and each entry gets a blank after it. A comma at the
    // end opens one more, empty entry, hence the two blanks after a. A missing closing quote makes
    // the entry run to the end of the text.
    const std::pair<QString, QString> Titles[] = {
        {u"Jingle"_s, u"Jingle"_s},
        {uR"("a b","c")"_s, u"a b c "_s},
        {uR"("x ""y""" z,w)"_s, uR"(x "y" z w )"_s},
        {uR"("a",)"_s, u"a  "_s},
        {uR"("unterminated)"_s, u"unterminated "_s},
    };
    for (const auto &[Title, Decoded] : Titles)
        EXPECT_EQ(DecodeMixTitle(Title), Decoded) << Title.toStdString();
}

TEST_F(MixExportTest, ShortTimeFormatChangesDurationsButNotTheEmissionTime)
{
    for (const bool Short : {false, true}) {
        MixShortTimeFormat = Short;
        Rows.clear();
        // 185007 ms is 3 min 5 s and 7 ms, so the milliseconds need their leading zeros. The short
        // form drops only the hours.
        AddSong(Ms("14:00:00"), 200000).FadeOut = 185007;
        AddBlank(Ms("14:03:20"), 5000, u"Dżingiel"_s, u"2"_s, u"J"_s);
        ASSERT_TRUE(ExportAll(Out()));
        const QStringList Song = Block(Out(), 1);
        EXPECT_EQ(Value(Song, u"FOu"_s), Short ? u"03:05.007"_s : u"00:03:05.007"_s);
        EXPECT_EQ(Value(Song, u"EMI"_s), u"14:00:00.000"_s);
        // The blank's Mix value has a colon before the last three digits, unlike the other times,
        // and is the same in both formats.
        EXPECT_EQ(Value(Block(Out(), 2), u"Mix"_s), u"00:00:000"_s);
    }
}

TEST_F(MixExportTest, OverrunAnsweredNoLeavesTheOldFileAndFails)
{
    // The old content shows that a refused export leaves the target untouched instead of emptying
    // it first.
    WriteFileBytes(Out(), "old");
    AddSong(Ms("08:00:00"), 171050).DbTime = 170000; // last row: its slot is its time
    Questions->OverrunAnswers = {false};
    EXPECT_FALSE(ExportAll(Out()));
    EXPECT_EQ(ReadFileBytes(Out()), QByteArray("old"));
    // 171050 - 170000 = 1050 ms, which MixSecondsText turns into the 1.050 of the message.
    ASSERT_EQ(Questions->Overruns.size(), 1);
    EXPECT_EQ(Questions->Overruns[0],
              u"Czas pozycji \"Artysta - Utwór\" jest dłuższy o 1.050 sekund od rzeczywistego czasu tej pozycji "
              u"zapisanego w bazie danych. Może to zaowocować ciszą podczas odtwarzania playlisty.\r"
              u"Czy mimo to kontynuować?"_s);
    EXPECT_FALSE(QFileInfo::exists(Out() + u".tmp"_s));
}

TEST_F(MixExportTest, OverrunPassesSilentlyWhenTheWarningIsOff)
{
    // The row is 10 s longer than its recording, an overrun that
    // SelectionUsesThePlaylistsNextEntryForTheGap does get a question for. The silence here
    // therefore comes from the writer's flags and not from the data.
    AddSong(Ms("08:00:00"), 180000).DbTime = 170000;
    // The callback hands the writer its single row directly, without going through
    // TPlaylistMixExport.
    TMIXFileExport Writer(Questions, false, true, [this](TMIXFileExport &W, bool) {
        W.AddItem({Rows[0].get(), nullptr, {}});
    });
    EXPECT_TRUE(Writer.SaveToFile(Out()));
    EXPECT_TRUE(Questions->Overruns.isEmpty());
}

// A song of 200 s in a slot of 180 s is cut by 20 s.
TEST_F(MixExportTest, ShorteningAnswersDecideFadingAndAreStored)
{
    struct TCase
    {
        TAnswer Answer;
        bool Written;
        bool Faded;
        bool StoredMixCSong;
    };
    // Abort stores the same option value as DontFade although it writes no file, so the option
    // alone does not tell the two apart.
    const TCase Cases[] = {
        {TAnswer::Fade, true, true, false},
        {TAnswer::DontFade, true, false, true},
        {TAnswer::Abort, false, false, true},
    };
    for (const TCase &C : Cases) {
        Rows.clear();
        // Without this the file of the DontFade case would still be there when the Abort case
        // checks that none was written.
        QFile::remove(Out());
        // The option starts at the opposite of the expected value, so an answer that is not stored
        // fails the check.
        ArOptions->SetMixCSong(!C.StoredMixCSong);
        TResultSongData &Song = AddSong(Ms("08:00:00"), 200000);
        Song.Outro = 190000;
        Song.NEnd = 199000;
        AddBlank(Ms("08:03:00"), 5000, u"Dżingiel"_s, u"2"_s, u"J"_s);
        Questions->Shortenings.clear();
        Questions->ShortenAnswers = {C.Answer};
        EXPECT_EQ(ExportAll(Out()), C.Written);
        EXPECT_EQ(ArOptions->GetMixCSong(), C.StoredMixCSong);
        ASSERT_EQ(Questions->Shortenings.size(), 1);
        EXPECT_EQ(Questions->Shortenings[0],
                  u"Pozycja \"Artysta - Utwór\" została skrócona o 20 sekund. Czy wyciszyć tę pozycję?"_s);
        EXPECT_EQ(QFileInfo::exists(Out()), C.Written);
        if (C.Written) {
            // Faded, the new end is the slot of 180 s plus 3 s, 00:03:03. Not faded, the song
            // keeps its own NEnd of 199000, 00:03:19.
            EXPECT_EQ(Value(Block(Out(), 1), u"NwK"_s), C.Faded ? u"00:03:03.000"_s : u"00:03:19.000"_s);
        }
    }
}

TEST_F(MixExportTest, DontShowAgainKeepsTheStoredAnswerForLaterSongs)
{
    // The starts are 180 s apart, so the first two songs are each cut by 20 s. The third has no
    // next entry and its slot is its own 200 s. One question instead of two shows that the second
    // song was passed over.
    for (int I = 0; I < 3; ++I)
        AddSong(Ms("08:00:00") + I * 180000, 200000);
    Questions->TickDontShowAgain = true;
    Questions->ShortenAnswers = {TAnswer::DontFade};
    TPlaylistMixExport Export(Questions);
    ASSERT_TRUE(Export.ExportToMix(RowList(), {}, Out(), false));
    EXPECT_EQ(Questions->Shortenings.size(), 1);
    // The exporter object holds this flag, so it lasts as long as the object does; the second
    // export below uses the same one on purpose.
    EXPECT_FALSE(Export.AskShortening());
    // Not faded, as answered once: the song's own new end stays.
    EXPECT_EQ(Value(Block(Out(), 2), u"NwK"_s), u"00:00:00.000"_s);

    // The window's flag holds for its next export.
    Questions->Shortenings.clear();
    ASSERT_TRUE(Export.ExportToMix(RowList(), {}, Out(), false));
    EXPECT_TRUE(Questions->Shortenings.isEmpty());
}

TEST_F(MixExportTest, OnlyMusicIsAskedAboutShortening)
{
    // The same 20 s cut that gets a question for music. Only the category differs, and it shows up
    // as JIN in the block.
    AddSong(Ms("08:00:00"), 200000).Category = u"2"_s;
    AddSong(Ms("08:03:00"), 1000);
    ASSERT_TRUE(ExportAll(Out()));
    EXPECT_TRUE(Questions->Shortenings.isEmpty());
    EXPECT_EQ(Value(Block(Out(), 1), u"Typ"_s), u"JIN"_s);
}

TEST_F(MixExportTest, FadedCueLines)
{
    // Planned length 180 s (gap) plus any overlap; the song always runs 200 s.
    struct TCase
    {
        const char *Name;
        int Overlap, Mix, Outro;
        // Mix_ is the expected text of the Mix line; the plain name is already taken by the input
        // value.
        const char *NwK, *FOu, *Mix_, *Out;
    };
    // The values hang on one point, the planned length less the overlap: 180 + 0, or 182 - 2, is
    // 180 s. FOu is that point, NwK lies 3 s after it and Mix is 3 s. With an overlap of 0 and a
    // mix point all three move back by 3 s. Out is the same point unless the outro comes earlier,
    // as with 100000, 00:01:40. An overlap of -1 is not added to the plan but is still subtracted,
    // 180000 - (-1) = 180001.
    const TCase Cases[] = {
        {"no overlap, no mix point", 0, 0, 190000, "00:03:03.000", "00:03:00.000", "00:00:03.000", "00:03:00.000"},
        {"no overlap, mix point", 0, 150000, 190000, "00:03:00.000", "00:02:57.000", "00:00:00.000", "00:03:00.000"},
        {"overlap", 2000, 150000, 190000, "00:03:03.000", "00:03:00.000", "00:00:03.000", "00:03:00.000"},
        {"unset overlap adds a millisecond", -1, 150000, 190000, "00:03:03.001", "00:03:00.001", "00:00:03.000",
         "00:03:00.001"},
        {"outro before the end", 0, 0, 100000, "00:03:03.000", "00:03:00.000", "00:00:03.000", "00:01:40.000"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Rows.clear();
        TResultSongData &Song = AddSong(Ms("08:00:00"), 200000);
        Song.MixedOverlap = C.Overlap;
        Song.Mix = C.Mix;
        Song.Outro = C.Outro;
        AddBlank(Ms("08:03:00"), 5000, u"Dżingiel"_s, u"2"_s, u"J"_s);
        Questions->ShortenAnswers = {TAnswer::Fade};
        ASSERT_TRUE(ExportAll(Out()));
        const QStringList B = Block(Out(), 1);
        int First = 0;
        while (First < B.size() && !B[First].startsWith(u"NwK="_s))
            ++First;
        // Four lines in a row are compared, so their order is checked too. If there is no NwK
        // line, First ends at the size of the block, mid returns an empty list and the check fails
        // cleanly.
        EXPECT_EQ(B.mid(First, 4),
                  (QStringList{u"NwK="_s + QString::fromLatin1(C.NwK), u"FOu="_s + QString::fromLatin1(C.FOu),
                               u"Mix="_s + QString::fromLatin1(C.Mix_), u"Out="_s + QString::fromLatin1(C.Out)}));
    }
}

TEST_F(MixExportTest, BlankTitles)
{
    struct TCase
    {
        QString ClockItem, Category, Title, Expected;
    };
    // An advertisement item gets the hour added when the title is empty or equals the item's name;
    // any other title stays. In a service item the $ marks are replaced by parts of the time, with
    // $h giving the hour as $H does elsewhere. The same marks under a jingle item stay as typed.
    // The names are matched with regard to case.
    const TCase Cases[] = {
        {u"Reklama o"_s, u"3"_s, u"Reklama o"_s, u"Reklama o 14:00"_s},
        {u"Reklama o"_s, u"3"_s, QString(), u"Reklama o 14:00"_s},
        {u"Reklama o"_s, u"3"_s, u"Jingle"_s, u"Jingle"_s},
        {u"Serwis"_s, u"14"_s, u"#SERWIS 0 $h:$M:$s"_s, u"#SERWIS 0 14:00:00"_s},
        {u"Dżingiel"_s, u"2"_s, u"#SERWIS 0 $H:$M"_s, u"#SERWIS 0 $H:$M"_s},
        // A clock item renamed since the playlist was made is neither kind.
        {u"reklama o"_s, u"3"_s, u"Reklama o"_s, u"Reklama o"_s},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Expected.toStdString());
        Rows.clear();
        AddBlank(Ms("14:00:00"), 60000, C.ClockItem, C.Category, C.Title);
        ASSERT_TRUE(ExportAll(Out()));
        EXPECT_EQ(Value(Block(Out(), 1), u"Tyt"_s), C.Expected);
    }
}

TEST_F(MixExportTest, ServiceBlockUsesTheEmissionTimeAndHasNoCueLines)
{
    AddBlank(Ms("14:05:30"), 60000, u"Serwis"_s, u"14"_s, u"#SERWIS 0 $H:$M"_s);
    AddBlank(Ms("14:06:30"), 60000, u"nieznany"_s, u"2"_s, u"x"_s);
    ASSERT_TRUE(ExportAll(Out()));
    // Comparing the whole block proves that no cue lines follow. The title shows 14:05 for
    // 14:05:30, so the seconds are dropped and not rounded.
    EXPECT_EQ(Block(Out(), 1),
              (QStringList{u"EMI=14:05:30.000"_s, u"Typ=BRK"_s, u"Trw=00:01:00.000"_s, u"Tyt=#SERWIS 0 14:05"_s,
                           u"Ide=--------"_s}));
    // Unknown clock item: the plain blank block.
    EXPECT_EQ(Value(Block(Out(), 2), u"Mix"_s), u"00:00:000"_s);
    EXPECT_EQ(Value(Block(Out(), 2), u"NwK"_s), u"00:01:00.000"_s);
}

TEST_F(MixExportTest, UnknownCategoryAndMissingFileName)
{
    // A category that is a number but unknown is let through with an empty Typ, while the text abc
    // in the next test stops the export.
    AddSong(Ms("08:00:00"), 1000).Category = u"99"_s;
    ASSERT_TRUE(ExportAll(Out()));
    const QStringList B = Block(Out(), 1);
    // A null QString equals an empty one, so these checks accept a field with no text.
    EXPECT_EQ(Value(B, u"Typ"_s), QString());
    EXPECT_EQ(Value(B, u"Adr"_s), QString());
    EXPECT_EQ(Value(B, u"Ide"_s), QString());
}

TEST_F(MixExportTest, CategoryThatIsNoNumberFailsWithoutWriting)
{
    AddSong(Ms("08:00:00"), 1000).Category = u"abc"_s;
    EXPECT_FALSE(ExportAll(Out()));
    EXPECT_FALSE(QFileInfo::exists(Out()));
    EXPECT_EQ(Questions->Errors.size(), 1);
}

TEST_F(MixExportTest, WriteFailureIsReportedNotSuccess)
{
    AddSong(Ms("08:00:00"), 1000);
    QDir().mkpath(Out()); // a folder where the file should go
    TPlaylistMixExport Export(Questions);
    EXPECT_FALSE(Export.ExportToMix(RowList(), {}, Out(), false));
    // Cancelled is also true after a failed write, not only after the user answers No.
    EXPECT_TRUE(Export.Cancelled());
    ASSERT_EQ(Questions->Errors.size(), 1);
    EXPECT_TRUE(Questions->Errors[0].startsWith(u"Błąd podczas zapisywania pliku \""_s));
}

TEST_F(MixExportTest, RevealIsCalledBeforeAQuestion)
{
    AddSong(Ms("08:00:00"), 1000);
    // The first row fills its slot of 1 s exactly and asks nothing. The second is last in the
    // list, so its own 300 s stand against a recording of 100 s and bring up the question.
    AddSong(Ms("08:00:01"), 300000).DbTime = 100000;
    TPlaylistMixExport Export(Questions);
    QList<int> Revealed;
    Export.SetRevealHook([&](int Line) { Revealed.append(Line); });
    ASSERT_TRUE(Export.ExportToMix(RowList(), {}, Out(), false));
    // The hook gets the zero-based row, and only for the row that is asked about.
    EXPECT_EQ(Revealed, QList<int>{1});
}

// ---- Time profiles

TEST(ProfileSplitTest, RangesTakeTheirPositions)
{
    const int H = 3600000;
    struct TCase
    {
        const char *Name;
        QList<int> Emissions;
        QList<int> Starts;
        // One list per range, holding indexes into Emissions and not times.
        std::vector<QList<int>> Expected;
    };
    // A position exactly at the next range's start still belongs to the range before, so 12 h
    // stays in the first list and 13 h opens the second. In the third case the entry at 5 ms lies
    // before the last range's start and lands in no list. In the fourth, 13 h stays in the first
    // range because the entry after it goes back to exactly 12 h.
    const TCase Cases[] = {
        {"position at the next range start stays in the first",
         {0, 6 * H, 12 * H, 13 * H},
         {0, 12 * H},
         {{0, 1, 2}, {3}}},
        {"positions before the first range are dropped", {1 * H, 7 * H, 13 * H}, {6 * H, 12 * H}, {{1}, {2}}},
        {"past midnight without a matching wrap ends the range",
         {0, 12 * H + 1, 23 * H, 5},
         {0, 12 * H},
         {{0}, {1, 2}}},
        {"a wrap onto the next start keeps the walk going",
         {6 * H, 13 * H, 12 * H, 14 * H},
         {6 * H, 12 * H},
         {{0, 1, 2}, {3}}},
        {"one range takes everything from its start", {0, 5 * H, 23 * H}, {1 * H}, {{1, 2}}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(SplitByProfileRanges(C.Emissions, C.Starts), C.Expected);
    }
}

TEST(ProfileSplitTest, FileSuffixes)
{
    // The first range has no suffix whatever its start. Later ones get two digits for a full hour
    // and four otherwise, with leading zeros.
    EXPECT_EQ(ProfileRangeSuffix(0, Ms("06:00:00")), QString());
    EXPECT_EQ(ProfileRangeSuffix(1, Ms("12:00:00")), u"_12"_s);
    EXPECT_EQ(ProfileRangeSuffix(2, Ms("18:30:00")), u"_1830"_s);
    EXPECT_EQ(ProfileRangeSuffix(1, Ms("07:05:00")), u"_0705"_s);
}

TEST_F(MixExportTest, ExportByProfileWritesOneFilePerRange)
{
    AddSong(Ms("11:57:00"), 180000);
    AddSong(Ms("12:00:00"), 180000);
    AddSong(Ms("12:03:00"), 180000);
    TTimeProfileData Profile(u"Dzień"_s);
    Profile.AddRange(QTime(0, 0), QTime(12, 0));
    Profile.AddRange(QTime(12, 0), QTime(23, 59));
    const QString Base = HomeFile(u"20240105"_s);
    TPlaylistMixExport Export(Questions);
    const QStringList Written = Export.ExportToMixByProfile(RowList(), Base, Profile);
    EXPECT_EQ(Written, (QStringList{Base + u".mix"_s, Base + u"_12.mix"_s}));
    // The song at exactly 12:00:00 stays in the first file, by the same boundary rule as in
    // ProfileSplitTest, hence two positions here and one in the next file.
    EXPECT_EQ(FileLines(Base + u".mix"_s).at(3), u"POZYCJI=2"_s);
    EXPECT_EQ(FileLines(Base + u"_12.mix"_s).at(3), u"POZYCJI=1"_s);
    EXPECT_EQ(Value(Block(Base + u"_12.mix"_s, 1), u"EMI"_s), u"12:03:00.000"_s);
}

TEST_F(MixExportTest, ProfileRangeThatFailsIsSkippedAndTheNextStillWritten)
{
    AddSong(Ms("06:00:00"), 180000).DbTime = 100000; // overrun, answered No
    AddSong(Ms("12:30:00"), 180000);
    TTimeProfileData Profile(u"P"_s);
    Profile.AddRange(QTime(0, 0), QTime(12, 0));
    Profile.AddRange(QTime(12, 0), QTime(23, 0));
    Questions->OverrunAnswers = {false};
    TPlaylistMixExport Export(Questions);
    const QString Base = HomeFile(u"d"_s);
    // The suffix follows the range's place in the profile, not the number of files written, so the
    // only file is still named _12.
    EXPECT_EQ(Export.ExportToMixByProfile(RowList(), Base, Profile), QStringList{Base + u"_12.mix"_s});
}

// ---- Range of days

class MixDaysTest : public MixExportTest
{
protected:
    void SetUp() override
    {
        // The base must be set up first, because the lines below use its home folder and library.
        MixExportTest::SetUp();
        PlaylistsFolder = HomeFile(u"mix"_s);
        QDir().mkpath(PlaylistsFolder);
        Library->AddSong(1, u"A"_s, u"Pierwszy"_s, 180000);
        // Shorter than the 180 s that the days are written with, so a day using song 2 brings up
        // an overrun.
        Library->AddSong(2, u"B"_s, u"Drugi"_s, 100000);
    }

    static TDateTime Day(int D) { return EncodeDate(QDate(2024, 1, D)); }

    // A current playlist of one song starting at 08:00 whose time is Time.
    void WriteDay(int D, int SongId, int Time)
    {
        const QString Line =
            uR"(  <Item songId="%1" ownHour="0" hour="28800000" time="%2" dbtime="-1" categoryName="Przeboje" blank="0" artist="A" title="T" sCat="1" mixed="0" empty="0" catId="10"/>)"_s
                .arg(SongId)
                .arg(Time);
        const QString Text = u"<CurrentRoot>\r\n"_s + Line + u"\r\n</CurrentRoot>\r\n"_s;
        WriteFileBytes(DayFileName(TDayFileKind::Current, Day(D)), ToCp1250(Text));
    }
};

TEST_F(MixDaysTest, ExportsEachDayUntilOneHasNoPlaylist)
{
    WriteDay(5, 1, 180000);
    WriteDay(6, 1, 180000);
    WriteDay(8, 1, 180000);
    TPlayListToMIXFile Export(Questions, Library.get());
    // Day 7 has no playlist and ends the run, so day 8 is not reached although its file exists.
    EXPECT_EQ(Export.ExportDays(Day(5), Day(8)), 2);
    EXPECT_TRUE(QFileInfo::exists(PlaylistsFolder + u"/20240105.mix"_s));
    EXPECT_TRUE(QFileInfo::exists(PlaylistsFolder + u"/20240106.mix"_s));
    EXPECT_FALSE(QFileInfo::exists(PlaylistsFolder + u"/20240108.mix"_s));
    // The playlist line says title T; the exported title comes from the library.
    EXPECT_EQ(Value(Block(PlaylistsFolder + u"/20240105.mix"_s, 1), u"Tyt"_s), u"Pierwszy"_s);
    EXPECT_EQ(MixTexts::SavedFiles(2), u"Zapisane pliki: 2."_s);
}

TEST_F(MixDaysTest, StopsAtTheFirstDayWhoseExportFails)
{
    WriteDay(5, 2, 180000); // 180 s planned for a 100 s recording
    WriteDay(6, 1, 180000);
    Questions->OverrunAnswers = {false};
    TPlayListToMIXFile Export(Questions, Library.get());
    // A refused day ends the whole run, whereas a refused range in a profile export is only
    // skipped.
    EXPECT_EQ(Export.ExportDays(Day(5), Day(6)), 0);
    EXPECT_FALSE(QFileInfo::exists(PlaylistsFolder + u"/20240106.mix"_s));
}

TEST_F(MixDaysTest, SongsGoneFromTheLibraryAreLeftOutWithoutAsking)
{
    WriteDay(5, 77, 180000);
    TPlayListToMIXFile Export(Questions, Library.get());
    ASSERT_TRUE(Export.ExportDay(Day(5)));
    // A day left with no songs still counts as exported and yields a file with a count of 0.
    EXPECT_EQ(FileLines(PlaylistsFolder + u"/20240105.mix"_s).at(3), u"POZYCJI=0"_s);
}

TEST_F(MixDaysTest, MissingMixFolderFailsWithAMessage)
{
    PlaylistsFolder = HomeFile(u"brak"_s);
    WriteDay(5, 1, 180000);
    TPlayListToMIXFile Export(Questions, Library.get());
    EXPECT_EQ(Export.ExportDays(Day(5), Day(5)), 0);
    EXPECT_EQ(Questions->Errors.size(), 1);
    // The day export does not create the folder itself; that is left to EnsureMixFolder.
    EXPECT_FALSE(QFileInfo::exists(PlaylistsFolder));
}

} // namespace

namespace {

TEST_F(MixExportTest, MixFolderNamesResolveAgainstTheProgramFolder)
{
    PlaylistsFolder = u"PlayListy/Emisja"_s;
    const TDateTime Day = EncodeDate(QDate(2024, 1, 5));
    EXPECT_EQ(MixDayBaseName(Day), Home() + u"/PlayListy/Emisja/20240105"_s);
    EXPECT_EQ(MixDayFileName(Day), Home() + u"/PlayListy/Emisja/20240105.mix"_s);
    // Both levels of the relative path are created in one call, while an empty folder name is
    // refused.
    ASSERT_TRUE(EnsureMixFolder());
    EXPECT_TRUE(QFileInfo(Home() + u"/PlayListy/Emisja"_s).isDir());
    PlaylistsFolder.clear();
    EXPECT_FALSE(EnsureMixFolder());
}

} // namespace

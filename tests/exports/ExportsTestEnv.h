/*
 * Provides the fixture and fakes for testing the playlist export to a mix file. SetUp fills the
 * option categories and clock items that live outside the fixture; a test then adds rows, queues
 * answers in Questions and calls ExportAll. The written file is read back through FileLines, Block
 * and Value, while the texts shown during the export stay in the fake for checking.
 */
#pragma once

#include "TestEnv.h"
#include "../playlists/PlaylistsTestEnv.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSong.h"
#include "db/uSongData.h"
#include "exports/uMIXFileExport.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uResultSongData.h"
#include "rules/uArOptions.h"

#include <QJsonArray>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <vector>

// The playlists' in-memory library, with songs added the way the export tests describe them:
// no artist id, and a song it does not know leaves the data untouched.
class TFakeExportLibrary : public TFakeLibrary
{
public:
    TDBSong &AddSong(int Id, const QString &Artist, const QString &Title, int PlayTime,
                     const QString &Category = QStringLiteral("1"))
    {
        return TFakeLibrary::AddSong(Id, -1, Artist, Title, PlayTime, Category);
    }
    bool LoadSongData(TSongData &Data, int SongId) override
    {
        const auto It = Songs.find(SongId);
        if (It == Songs.end())
            return false;
        FillSongDataFromDBSong(Data, *It->second);
        return true;
    }
};

// Answers from queues (Yes and "Tak" when they run dry) and records every text shown.
class TFakeMixQuestions : public IMixExportQuestions
{
public:
    bool ConfirmOverrun(const QString &Text) override
    {
        Overruns.append(Text);
        // With OverrunAnswers holding a single false, the first call returns false and the second
        // falls back to true.
        if (OverrunAnswers.empty())
            return true;
        const bool Answer = OverrunAnswers.front();
        OverrunAnswers.pop_front();
        return Answer;
    }
    TShortenAnswer AskShortening(const QString &Text, bool &DontShowAgain) override
    {
        Shortenings.append(Text);
        // Written on every call, so the tick stays the same for all questions until the test
        // changes the field.
        DontShowAgain = TickDontShowAgain;
        if (ShortenAnswers.empty())
            return TShortenAnswer::Fade;
        const TShortenAnswer Answer = ShortenAnswers.front();
        ShortenAnswers.pop_front();
        return Answer;
    }
    void ShowError(const QString &Text) override { Errors.append(Text); }

    // Answers are used from the front, in the order the test appended them.
    std::deque<bool> OverrunAnswers;
    std::deque<TShortenAnswer> ShortenAnswers;
    bool TickDontShowAgain = false;
    // Texts are recorded even when no answer was queued, so the list sizes also tell how often
    // each question was asked.
    QStringList Overruns;
    QStringList Shortenings;
    QStringList Errors;
};

// Song categories 1 "Muzyka" (MUZ), 2 "Jingle" (JIN), 3 "Reklamy" (REK), 5 "Muzyka taneczna"
// (TAN) and the service category 14 "Serwis" (BRK). Clock items: the built-in "Reklama o"
// (9901), blank items "Serwis" (category 14) and "Dżingiel" (category 2).
class TExportsTestEnv : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        // Settings are reset both here and in TearDown, so values left by another test cannot leak
        // in and this test's cannot leak out.
        ResetSettings();
        ArOptions = std::make_unique<TArOptions>();
        TArSongCategories &Cats = ArOptions->Categories();
        const struct
        {
            int Id;
            const char16_t *Name;
            const char16_t *Short;
        } CatTable[] = {{1, u"Muzyka", u"MUZ"}, {2, u"Jingle", u"JIN"},          {3, u"Reklamy", u"REK"},
                        {4, u"Pop", u"POP"},    {5, u"Muzyka taneczna", u"TAN"}, {14, u"Serwis", u"BRK"}};
        for (const auto &Row : CatTable) {
            TArSongCat Cat;
            Cat.id = Row.Id;
            Cat.name = QString::fromUtf16(Row.Name);
            Cat.shortName = QString::fromUtf16(Row.Short);
            Cats.AddCategory(Cat);
        }

        ClockObjList = std::make_unique<TClockObjList>();
        ClockObjList->Load(); // no file: only the built-in advertisement item
        AddBlankItem(30, QStringLiteral("Serwis"), 14);
        AddBlankItem(40, QStringLiteral("Dżingiel"), 2);

        // A new object for each test, so no answers or recorded texts carry over.
        Questions = std::make_shared<TFakeMixQuestions>();
        Library = std::make_shared<TFakeExportLibrary>();
    }

    void TearDown() override
    {
        // Both objects outlive the fixture unless released here; they go in the reverse order of
        // their creation, before the base class cleans up.
        ClockObjList.reset();
        ArOptions.reset();
        ResetSettings();
        TTestEnv::TearDown();
    }

    static void AddBlankItem(int Id, const QString &Name, int SCat)
    {
        auto Item = std::make_unique<TBlankCategory>();
        Item->SetName(Name);
        Item->SetSCat(SCat);
        // The list takes ownership, so name and category are set before the move; Item is empty
        // afterwards.
        ClockObjList->Add(std::move(Item), Id);
    }

    // A song row with every cue point set to 0, real time equal to its play time.
    TResultSongData &AddSong(int Hour, int Time, const QString &Title = QStringLiteral("Utwór"))
    {
        auto Row = std::make_unique<TResultSongData>();
        // Ids follow the row position and blanks count too: a song, a blank and a song give the
        // songs ids 1 and 3.
        Row->Song_Id = int(Rows.size()) + 1;
        Row->Category = QStringLiteral("1");
        Row->Hour = Hour;
        Row->SetPlayTime(Time);
        Row->DbTime = Time;
        Row->MixedOverlap = 0;
        Row->ArtName = QStringLiteral("Artysta");
        Row->Title = Title;
        Row->FadeIn = Row->FadeOut = Row->Mix = Row->Intro = Row->Outro = Row->NBegin = Row->NEnd = 0;
        Rows.push_back(std::move(Row));
        // The reference stays valid while more rows are added, because the vector moves only the
        // pointers. Tests can use it to adjust cue points.
        return *Rows.back();
    }

    TResultSongData &AddBlank(int Hour, int Time, const QString &ClockItem, const QString &Category,
                              const QString &Title)
    {
        auto Row = std::make_unique<TResultSongData>();
        Row->Blank = true;
        Row->Category = Category;
        // CategoryName carries the clock item's name, while Category holds the song category id as
        // text.
        Row->CategoryName = ClockItem;
        Row->Title = Title;
        Row->Hour = Hour;
        Row->SetPlayTime(Time);
        Row->DbTime = Time;
        Rows.push_back(std::move(Row));
        return *Rows.back();
    }

    // The pointers are borrowed from Rows, in the order the rows were added, and are valid only as
    // long as Rows keeps them.
    QList<const TResultSongData *> RowList() const
    {
        QList<const TResultSongData *> List;
        for (const auto &Row : Rows)
            List.append(Row.get());
        return List;
    }

    // Whole playlist through the playlist window's export.
    bool ExportAll(const QString &FileName)
    {
        // The exporter is new for each call but Questions is shared, so after two exports the
        // recorded texts of both are in the same lists.
        TPlaylistMixExport Export(Questions);
        return Export.ExportToMix(RowList(), {}, FileName, false);
    }

    QStringList FileLines(const QString &FileName) const
    {
        QString Text = FromCp1250(ReadFileBytes(FileName));
        // Without this the final line break would yield an extra empty entry: "A\r\nB\r\n" gives A
        // and B, not A, B and "". Only one break is removed, so an empty last line of the file
        // still shows.
        if (Text.endsWith(QStringLiteral("\r\n")))
            Text.chop(2);
        return Text.split(QStringLiteral("\r\n"));
    }

    // Lines of the block (1-based position in the file) without its start and end lines.
    QStringList Block(const QString &FileName, int Position) const
    {
        const QStringList Lines = FileLines(FileName);
        QStringList Result;
        int Seen = 0;
        for (const QString &Line : Lines) {
            // Each start line raises Seen, so lines before the first one have Seen 0 and belong to
            // no block. For Position 2, lines are collected once the second start line has passed.
            if (Line.startsWith(QStringLiteral("; ---"))) {
                ++Seen;
                continue;
            }
            if (Seen == Position && Line != QStringLiteral("KONIEC OPISU"))
                Result.append(Line);
            // Stops at the end line, so text between this block and the next start line is left
            // out. A Position beyond the last block gives an empty list.
            if (Seen == Position && Line == QStringLiteral("KONIEC OPISU"))
                break;
        }
        return Result;
    }

    static QString Value(const QStringList &Block, const QString &Key)
    {
        for (const QString &Line : Block)
            if (Line.startsWith(Key + u'='))
                return Line.mid(Key.size() + 1);
        return QStringLiteral("<none>");
    }

    // Owns the rows; the list order is the playlist order passed to the export.
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    std::shared_ptr<TFakeMixQuestions> Questions;
    std::shared_ptr<TFakeExportLibrary> Library;
};

// "hh:mm:ss.zzz" in milliseconds.
inline int Ms(const char *Text)
{
    // For example, "00:03:25.500" stands for 180000 + 25000 + 500 = 205500.
    return TimeTextToMs(QString::fromLatin1(Text));
}

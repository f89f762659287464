#pragma once

#include "SlotFixture.h"

#include "core/uAppConfig.h"
#include "generation/uRandTimer.h"

#include <QDate>

#include <memory>
#include <utility>
#include <vector>

// A slot with a fixed priority class that hands out songs of a fixed length (or nothing, for a
// negative length) and notes every draw, so that tests see what the driver asked and when.
class TScriptedSlot : public TBaseRandObj
{
public:
    TScriptedSlot(TSlotPriority AClass, int ALength, std::vector<int> *ALog) : Class(AClass), Length(ALength), Log(ALog)
    {}

    void UpdatePriorityClass() override { PriorityClass = Class; }
    std::unique_ptr<TRandedItem> DrawItem(int Target, int Minute, TTolerance, TNearSide, TDrawMode, bool) override
    {
        Targets.push_back(Target);
        Minutes.push_back(Minute);
        if (Log)
            Log->push_back(ItemId);
        if (Length < 0)
            return nullptr;
        return MakeSongItem(Length);
    }
    // The driver's re-draw: a song of Replacement length, once.
    std::unique_ptr<TRandedItem> DrawLonger(int, int, bool, int) override { return Redraw('L'); }
    std::unique_ptr<TRandedItem> DrawShorter(int, int, bool, int) override { return Redraw('S'); }

    TSlotPriority Class;
    int Length;
    std::vector<int> *Log;
    std::vector<int> Targets;
    std::vector<int> Minutes;
    int Replacement = -1;
    QString Redraws;

private:
    std::unique_ptr<TRandedItem> MakeSongItem(int ALength)
    {
        auto Song = std::make_unique<TAllowedSong>();
        Song->SongId = ItemId;
        Song->SongCategory = SongCategory;
        Song->PlayLength = Song->FullLength = ALength;
        return std::make_unique<TRandedItem>(std::move(Song), ItemId);
    }
    std::unique_ptr<TRandedItem> Redraw(char Direction)
    {
        Redraws += QLatin1Char(Direction);
        if (Replacement < 0)
            return nullptr;
        return MakeSongItem(std::exchange(Replacement, -1));
    }
};

// Answers the generation's questions from a script and counts them.
class TScriptedQuestions : public IGenerationQuestions
{
public:
    TRandErrorAction AskEmptyDraw(const QString &Message, TRandErrorAction, bool &DontAskAgain) override
    {
        EmptyDrawMessages.append(Message);
        DontAskAgain = DontAsk;
        return Answer;
    }
    bool AskRestrictedLabel(const QString &Message) override
    {
        LabelMessages.append(Message);
        return KeepLabel;
    }

    TRandErrorAction Answer = reContinue;
    bool DontAsk = false;
    bool KeepLabel = true;
    QStringList EmptyDrawMessages;
    QStringList LabelMessages;
};

// The rule objects of the slot tests, a category table with music (1) and commercials (3), and
// a driver that draws from the in-memory library without loading play statistics.
class TDriverTest : public TSlotTest
{
protected:
    void SetUp() override
    {
        TSlotTest::SetUp();
        ResetSettings();
        RandMethod = TRandMethods();
        RandErrorAction = reStop;
        AddCategory(1);
        AddCategory(3);
        Day = EncodeDate(QDate(2024, 6, 12));
    }
    void TearDown() override
    {
        ResetSettings();
        TSlotTest::TearDown();
    }

    static void AddCategory(int Id)
    {
        TArSongCat Cat;
        Cat.id = Id;
        Cat.name = QStringLiteral("Kategoria %1").arg(Id);
        ArOptions->Categories().AddCategory(Cat);
    }

    std::unique_ptr<TRandTimer> MakeTimer(IGenerationQuestionsPtr Questions = {})
    {
        auto Timer = std::make_unique<TRandTimer>(std::move(Questions));
        Timer->SongSource = Library;
        Timer->LoadStatistics = false;
        Timer->FixedSeed = 7;
        Timer->Day = Day;
        return Timer;
    }

    // A slot starting at Seconds with PlayTime milliseconds, added to Timer.
    template <class TSlot>
    TSlot &Add(TRandTimer &Timer, std::unique_ptr<TSlot> Slot, int Seconds, int PlayTime, bool StartsRange = false)
    {
        TSlot &Ref = *Slot;
        Slot->Name = QStringLiteral("Poz %1").arg(Seconds);
        Slot->Separation = 1;
        Slot->SetStartTime(Seconds);
        Slot->PlayTime = PlayTime;
        Slot->StartsRange = StartsRange;
        Timer.AddSlot(std::move(Slot));
        return Ref;
    }
    TScriptedSlot &AddScripted(TRandTimer &Timer, int Id, TSlotPriority Class, int Length, int Seconds, int PlayTime,
                               bool StartsRange = false)
    {
        auto Slot = std::make_unique<TScriptedSlot>(Class, Length, &DrawLog);
        Slot->ItemId = Id;
        return Add(Timer, std::move(Slot), Seconds, PlayTime, StartsRange);
    }
    TRandObj &AddCategorySlot(TRandTimer &Timer, int Seconds, int PlayTime, bool StartsRange = false)
    {
        auto Slot = std::make_unique<TRandObj>();
        Slot->SetSongCategory(1);
        Slot->SetExactTime(false);
        return Add(Timer, std::move(Slot), Seconds, PlayTime, StartsRange);
    }
    TBlankObj &AddBlank(TRandTimer &Timer, int Seconds, int PlayTime, bool StartsRange = false)
    {
        auto Slot = std::make_unique<TBlankObj>();
        Slot->SetSongCategory(3);
        Slot->Info = QStringLiteral("Reklama");
        return Add(Timer, std::move(Slot), Seconds, PlayTime, StartsRange);
    }

    // A drawn position of Length (and FullLength) in category 1 with the given mix.
    static std::unique_ptr<TRandedItem> MakeItem(int SongId, int Length, int Mix = 0, int Category = 1)
    {
        auto Song = std::make_unique<TAllowedSong>();
        Song->SongId = SongId;
        Song->SongCategory = quint8(Category);
        Song->PlayLength = Song->FullLength = Length;
        Song->Mix = Mix;
        return std::make_unique<TRandedItem>(std::move(Song), 1);
    }

    TDateTime Day = 0;
    std::vector<int> DrawLog;
};

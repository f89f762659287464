#pragma once

#include "TestEnv.h"

#include "core/uArUtils.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"

// A program folder with a small set of characteristics and categories in the program-wide
// rule objects, as the import and synchronisation find them after start-up.
class TSongFilesEnv : public TTestEnv
{
protected:
    static constexpr int DefaultSongGroup = 7;

    void SetUp() override
    {
        TTestEnv::SetUp();
        InitArOptions();
        InitArAdditionalFields();
        AddOption(0, 1, u"Ballada"_qs);
        AddOption(1, 30, u"Spokojny"_qs);
        AddOption(2, 10, u"Wolne"_qs);
        AddOption(2, 11, u"Szybkie"_qs);
        AddOption(3, 20, u"Męski"_qs);
        AddOption(4, 40, u"Polski"_qs);
        AddCategory(1, u"Muzyka"_qs);
        AddCategory(5, u"Jingle"_qs);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArFreqGroups->SetDefSongGr(DefaultSongGroup);
    }

    void TearDown() override
    {
        // Dropped without saving: nothing of the test's rules should reach a file.
        SetCharOptionLists(nullptr);
        ArOptions.reset();
        ArAdditionalFields.reset();
        ArFreqGroups.reset();
        TTestEnv::TearDown();
    }

    // Kind as the .dat fixtures number it.
    static void AddOption(int KindNumber, int Id, const QString &Name)
    {
        const TCharKind Kind = CharKindFromNumber(KindNumber).value();
        ArOptions->Options(Kind)->Add(Id, Name);
        if (Id > ArOptions->GetLastId(Kind))
            ArOptions->SetLastId(Kind, Id);
    }

    static void AddCategory(int Id, const QString &Name)
    {
        TArSongCat Cat;
        Cat.id = Id;
        Cat.name = Name;
        ArOptions->Categories().AddCategory(Cat);
    }
};

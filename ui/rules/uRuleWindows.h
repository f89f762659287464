#pragma once

#include <QString>

#include <functional>

class QWidget;
class TTimeProfilesManager;
class TTimeProfileData;

// The rule windows' entry points; each returns when its window closes.
void EditTimeRestrictions(QWidget *Parent);
void EditFrequencyGroups(QWidget *Parent);
void EditLabelRestrictions(QWidget *Parent);
void EditSeparationSchedule(QWidget *Parent);
void EditCharacteristicOptions(QWidget *Parent);
void EditRequirements(QWidget *Parent);
void EditTimeProfiles(QWidget *Parent);
void EditFlowRules(QWidget *Parent);
// The profile chosen in "Wybierz profil czasowy", nullptr when cancelled or there is none.
TTimeProfileData *ChooseTimeProfile(QWidget *Parent, TTimeProfilesManager &Profiles);

// Tabs of the settings window, in their order.
enum class TAppConfigTab { Paths = 0, DefaultGroups = 1, GlobalGroups = 2, Generation = 3 };
void ShowAppConfig(QWidget *Parent, TAppConfigTab Tab);

// "Pokaż utwory z ustawioną blokadą" opens the songs view of the library windows, which
// installs the opener; without one the link does nothing.
enum class TRuleSongsKind { TimeRestriction, FreqGroup };
using TShowRuleSongs = std::function<void(QWidget *Parent, TRuleSongsKind Kind, int Id)>;
void SetShowRuleSongs(TShowRuleSongs Opener);
void ShowRuleSongs(QWidget *Parent, TRuleSongsKind Kind, int Id);

// "Dodaj" of the label restrictions picks a label in the labels window of the library windows,
// which installs the picker; without one a plain list of the library's labels is offered.
using TPickLabel = std::function<bool(QWidget *Parent, int &Id, QString &Name)>;
void SetLabelPicker(TPickLabel Picker);
bool PickLabel(QWidget *Parent, int &Id, QString &Name);

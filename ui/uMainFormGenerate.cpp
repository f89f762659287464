// "&Generuj" runs the day flow behind the progress window.
#include "ui/uMainForm.h"

void TMainForm::Generate()
{}

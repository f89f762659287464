#include "ui/gallery/uGallery.h"

#include "core/uFileUtils.h"
#include "reconcile/uAsRunDemo.h"
#include "reconcile/uReconcileModel.h"
#include "ui/reconcile/uReconcileForm.h"
#include "ui/uMainForm.h"

#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The accepted day of the main pictures against a made-up as-run log: the preview of the
// differences, then the history page of the day as it aired. The plan is given back after.
void GalleryReconcile(TGallery &Gallery)
{
    if (!MainForm || !MainForm->Initialized())
        return;
    const QDate Today = QDate::currentDate();
    MainForm->ShowDay(Today, true);
    if (MainForm->View() != TDayView::History)
        return;
    QTemporaryDir Folder;
    const QString Log = Folder.filePath(u"emisja.csv"_s);
    auto Reconciler = std::make_shared<TReconciler>();
    try {
        const TAsRunDemo Demo = MakeAsRunDemo({Reconciler->ReadDay(EncodeDate(Today))}, Reconciler->Songs(), 1);
        if (!WriteFileAtomically(Log, Demo.Bytes))
            return;
    } catch (const std::exception &) {
        return;
    }
    TReconcileForm Form(EncodeDate(Today), MainForm, Reconciler);
    Form.edtLogFile->setText(Log);
    Form.ReadLog();
    Gallery.Shot(&Form, u"TReconcileForm"_s, true);
    Form.Apply();
    MainForm->ShowDay(Today, true);
    Gallery.Shot(MainForm, u"TMainForm-history-reconciled"_s);
    TReconcileModel(EncodeDate(Today), Reconciler).Undo();
    MainForm->ShowDay(Today, true);
}

// Stands in front of Qt's own header for the engine libraries only; see QtGui/qtguiglobal.h.
#error "An engine library may not include Qt Gui or Qt Widgets headers: window code belongs in ui/."

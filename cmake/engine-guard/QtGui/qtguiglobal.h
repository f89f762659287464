// Stands in front of Qt's own header for the engine libraries only. Every Qt Gui, Widgets,
// PrintSupport and Charts header reaches this one, so an engine source that includes any of
// them stops here instead of compiling against a library it may not link.
#error "An engine library may not include Qt Gui or Qt Widgets headers: window code belongs in ui/."

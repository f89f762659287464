#include "ui/gallery/uGallery.h"

void GalleryRules(TGallery &)
{}

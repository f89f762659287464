#include "ui/gallery/uGallery.h"

void GalleryLibrary(TGallery &)
{}

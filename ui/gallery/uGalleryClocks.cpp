#include "ui/gallery/uGallery.h"

void GalleryClocks(TGallery &)
{}

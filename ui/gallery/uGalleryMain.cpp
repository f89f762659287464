#include "ui/gallery/uGallery.h"

void GalleryMain(TGallery &)
{}

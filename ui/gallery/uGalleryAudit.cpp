#include "ui/gallery/uGallery.h"

void GalleryAudit(TGallery &)
{}

/*
 * Builds a hidden child control that keeps one shared frame picture, looked up later by its object
 * name.
 */
#include "imageholder.h"

ImageHolder::ImageHolder(const QString &name, std::shared_ptr<const FramePicture> picture,
                         QWidget *parent)
    : QWidget(parent), carried(std::move(picture))
{
    setObjectName(name);
    // Mouse input passes through it to the picture area beneath, which takes all input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

#include "imageholder.h"

ImageHolder::ImageHolder(const QString &name, std::shared_ptr<const FramePicture> picture,
                         QWidget *parent)
    : QWidget(parent), m_picture(std::move(picture))
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

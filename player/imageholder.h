#pragma once

#include "playback.h"

#include <QPixmap>
#include <QWidget>

// The decoded form of one frame, shared by its holder, the frame store and the
// picture area; handing it on never copies pixels.
class FramePicture : public Picture
{
public:
    explicit FramePicture(QPixmap pixmap) : pixmap(std::move(pixmap)) {}
    const QPixmap pixmap;
};

// A hidden control that carries one frame picture for the whole run.
class ImageHolder : public QWidget
{
    Q_OBJECT

public:
    ImageHolder(const QString &name, std::shared_ptr<const FramePicture> picture, QWidget *parent);

    std::shared_ptr<const FramePicture> picture() const { return carried; }

private:
    std::shared_ptr<const FramePicture> carried;
};

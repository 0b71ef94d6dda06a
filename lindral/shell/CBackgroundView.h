#pragma once

#include <shell/lxImage.h>

#include <QWidget>

#include <string>

// What a splitter shows while every one of its panes is hidden: the program's splash bitmap
// ("LXsplash" in the "bitmap" place) stretched over the whole area. Without the bitmap the area
// stays unpainted; nothing is reported.
class CBackgroundView : public QWidget
{
    Q_OBJECT

public:
    explicit CBackgroundView(QWidget* parent = nullptr);
    // Paints the BMP file at `bitmap_path` instead of the splash bitmap.
    CBackgroundView(const std::string& bitmap_path, QWidget* parent);

    // Where the splash bitmap is looked for.
    static std::string SplashPath();

    // The bitmap painted; null when it could not be loaded.
    const lxImage& GetImage() const { return image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    lxImage image;
};

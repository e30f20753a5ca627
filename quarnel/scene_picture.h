#pragma once
// The picture of a scene as the batch mode's draw command and the window's Save Picture make
// it: rendered off-screen at a given size, whatever the screen shows.
#include <QImage>
#include <string>

class QuarnelScene;

// 96 dots an inch, whatever screen the process has (a window's pictures would otherwise say
// its screen's resolution, the batch mode's Qt's default): the same file from both.
inline constexpr int kPictureDotsPerMeter = 3780;
void SetPictureResolution(QImage* picture);

// Renders the scene in a fresh off-screen context; false with the reason when there is none.
// No other context may be current on this thread.
bool RenderScenePicture(const QuarnelScene& scene, int width, int height, QImage* picture, std::string* error);

/*
 * Builds the image attribute strings that the toolkit's image setters take. SkinImage puts the
 * resource path in front of the file, SkinSprite works out the source rectangle of one slice and
 * hands it to SkinImage, and SetButtonSprites gives a button four slices; ImageWithSource keeps
 * the path as given.
 */
#include "ui/skin_image.h"

#include <cstdio>

#include "platform/toolkit/button.h"
#include "platform/toolkit/paint_manager.h"

std::string SkinImage(const std::string& file, const std::string& extra) {
  std::string text = "file='" + CPaintManagerUI::GetResourcePath() + file + "'";
  if (!extra.empty()) text += " " + extra;
  return text;
}

std::string ImageWithSource(const std::string& file, const char* source, const char* corner) {
  std::string text = "file='" + file + "' source='" + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

std::string SkinSprite(const std::string& file, int width, int height, int index, int corner) {
  char extra[96];
  if (corner > 0) {
    // Slice index covers rows index*height up to (index+1)*height: index 2 of a 50 x 25 sprite
    // with corner 5 gives "source='0,50,50,75' corner='5,5,5,5'".
    std::snprintf(extra, sizeof extra, "source='0,%d,%d,%d' corner='%d,%d,%d,%d'", index * height, width,
                  (index + 1) * height, corner, corner, corner, corner);
  } else {
    std::snprintf(extra, sizeof extra, "source='0,%d,%d,%d'", index * height, width, (index + 1) * height);
  }
  return SkinImage(file, extra);
}

void SetButtonSprites(CButtonUI* button, const std::string& file) {
  button->SetNormalImage(SkinSprite(file, 50, 25, 0, 5));
  button->SetHotImage(SkinSprite(file, 50, 25, 1, 5));
  button->SetPushedImage(SkinSprite(file, 50, 25, 2, 5));
  button->SetDisabledImage(SkinSprite(file, 50, 25, 3, 5));
}

// Image strings for the skin's pictures, named by their path below the
// toolkit's resource path, as code-built windows give them to controls.
#pragma once

#include <string>

class CButtonUI;

// "file='<resource path><file>'" with the extra attributes given.
std::string SkinImage(const std::string& file, const std::string& extra = {});
// "file='<file>' source='<source>'", with " corner='<corner>'" when given:
// a picture named by its whole path.
std::string ImageWithSource(const std::string& file, const char* source, const char* corner = nullptr);

// Slice index of a sprite whose slices of width x height stack downwards,
// with corner insets when corner > 0.
std::string SkinSprite(const std::string& file, int width, int height, int index, int corner = 0);
// The four states (normal, hot, pushed, disabled) of a 50 x 25 button
// sprite with 5-pixel corners.
void SetButtonSprites(CButtonUI* button, const std::string& file);

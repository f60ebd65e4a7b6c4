// The answer code's second pass: the code region of the whole straightened
// card binarised, its printed lines wiped, blank rows and columns taken as
// separators, and the 10 x 9 grid of digit boxes read cell by cell, without
// measuring the card first.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/recognition_context.h"

// The code of card (straightened, 8-bit one channel, any size) on the
// 680 x 800 layout: 0 with code set to nine characters, -1 without an
// image, 1004 when the grid did not give 90 cells (code unchanged).
int ReadAnswerCodeArea(RecognitionContext& context, const cv::Mat& card, std::string& code);

// As ReadAnswerCodeArea, on the given layout's size and answer-code region.
int ReadCodeAreaOfCard(const SheetLayout& layout, const cv::Mat& card, RecognitionContext& context,
                       std::string& code);

// Reads the code area (binarised: ink 0 on 255): 0 with code set to one
// character per digit column, left to right, the digit of its upper filled
// box or '-'; 1004 with code unchanged when the grid did not give exactly
// 90 cells. With the context's display flag on, the cells and the area are
// shown through the inspection display.
int ReadCodeCells(const cv::Mat& area, RecognitionContext& context, std::string& code);

// Files the stand-in's update and download hosts hand out, made by code:
// the answer-card template database "mksd.db" (all four tables the
// answer-card library reads, with a few demo templates) and the users'
// head images. The same build gives the same bytes, so the published
// digest stays put between runs.
#pragma once

#include <cstdint>
#include <string>

namespace standin::demo {

// The database file's bytes; empty when SQLite could not make it.
const std::string& CardDatabaseBytes();
// 32 lower-case hexadecimal digits of CardDatabaseBytes().
const std::string& CardDatabaseMd5();

// The template id of the database's demo template i (0, 1 or 2); empty for
// any other i.
std::string CardTemplateId(int i);

// The teacher's marks over a card's written expression, as the marking
// page uploads them: red strokes on a transparent 800 x 450 PNG, drawn
// differently for each seed.
std::string DoodlePng(std::uint64_t seed);

// Where a book's cover lies on the download host, and the 140 x 200 PNG
// cover drawn there for it: its colours follow from the package id, it
// shows "ENGLISH" and the grade (1101..1109 as 1..9, others none).
std::string BookCoverUrl(std::int64_t packageId);
std::string BookCoverPng(std::int64_t packageId, std::int64_t gradeId);

// A 96 x 96 PNG head picture whose colours follow from the user id.
std::string HeadImagePng(std::int64_t userId);

}  // namespace standin::demo

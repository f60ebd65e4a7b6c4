// What a web::BrowserView is made with, besides its place and first page.
#pragma once

#include <string>

namespace web {

struct BrowserSettings {
  // Scripts of a file: page may read other file: addresses.
  bool file_access_from_file_urls = false;
  // CSS text applied to every frame of every page, as the user's own
  // style sheet (below the page's !important rules). Empty: none.
  std::string user_style_sheet;
  // The Accept-Language header of the view's requests; empty: the web
  // context's. Needs the context's web-process extension.
  std::string accept_language;
};

}  // namespace web

// brelo: the teacher's main program.
#include "shell/frame/vestra_app.h"

int main() {
  GetApp().InitInstance();
  return 0;
}

// brelo: the teacher's main program.
#include "app/vestra_app.h"

int main() {
  GetApp().InitInstance();
  return 0;
}

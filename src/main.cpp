/*
 * Hands the command line to run_game and returns its exit status.
 */
#include "shell/startup.h"

int main(int argc, char** argv)
{
  return run_game(argc, argv);
}

// Writes the sample templates into a folder: the build's copy that an installed package
// ships (share/kq/templates), beside the ones kqhost init writes into an installation.
#include <filesystem>
#include <iostream>

#include "host/templates/sample_templates.h"
#include "platform/basic/runtime_error.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kq_write_sample_templates FOLDER\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    kq::host::WriteSampleTemplates(argv[1], std::cout);
    return 0;
  } catch (const kq::RuntimeError& e) {
    std::cerr << "kq_write_sample_templates: " << e.number() << ":" << e.description() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kq_write_sample_templates: " << e.what() << "\n";
  }
  return 1;
}

#include "scheme/formats/profile_choice.h"

namespace zoreva {

Error ProfileNotChosen(const ReadRequest &request, std::size_t count, const std::string &names) {
  if (!request.schemeName.empty())
    return Error{request.source, 0,
                 "no profile named \"" + request.schemeName + "\"; the file holds " + names};
  return Error{request.source, 0,
               "the file holds " + std::to_string(count) + " profiles (" + names +
                   "); pick one with --name"};
}

}  // namespace zoreva

/*
 * Fixed strings shared by the part writers; some are whole names, others prefixes to be completed
 * where they are used.
 */
#pragma once
// Namespaces and types the writer puts into every package.
namespace kq::xlsx::uri {

inline constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kContentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
// Ends in a slash so that a short type can follow; the drawing writer appends "image".
inline constexpr const char* kRelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Ends in a dot for the same reason.
inline constexpr const char* kTypePrefix = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

}  // namespace kq::xlsx::uri

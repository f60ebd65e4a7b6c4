// The deployment values of this build's brand: the service addresses and the
// producer's name, which the brand record does not carry; the record's
// product type chooses among them. A build for another brand edits this file
// and ProjectController.json beside it. Hosts include the scheme, because
// callers append paths to them directly.
#pragma once

namespace brand {

inline constexpr char kMainApiHost[] = "http://api.brelo.example";
inline constexpr char kSecondApiHost[] = "http://work.brelo.example";
inline constexpr char kToolsWebHost[] = "http://tools.brelo.example:80";
inline constexpr char kUpdateHost[] = "http://update.brelo.example";
inline constexpr char kDownloadHost[] = "http://download.brelo.example";
// The folder of the answer-card database on the download host, named after
// the producer's other product.
inline constexpr char kOtherProductFolder[] = "penwright";
inline constexpr char kHomeworkHost[] = "homework.brelo.example";
inline constexpr char kCompanyName[] = "Tallowby Learning Co.";
// The fixed host of the site-message operations.
inline constexpr char kMessageHost[] = "http://msg.brelo.example";

}  // namespace brand

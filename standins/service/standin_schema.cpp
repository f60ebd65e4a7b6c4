// Table definitions of the stand-in service; see standin_schema.h.
#include "standins/service/standin_schema.h"

namespace standin {
namespace {

// Roles in a class: 1 student, 2 teacher. Times are seconds since 1970.
constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS brands (
  brand_id INTEGER PRIMARY KEY, name TEXT NOT NULL, client_id TEXT NOT NULL,
  client_secret TEXT NOT NULL, product_type INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS schools (
  school_id INTEGER PRIMARY KEY, school_name TEXT NOT NULL, period INTEGER NOT NULL,
  school_avatar TEXT NOT NULL, area_code TEXT NOT NULL, phone TEXT NOT NULL,
  school_master TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  user_id INTEGER PRIMARY KEY, account TEXT UNIQUE, password TEXT NOT NULL,
  role INTEGER NOT NULL, brand_id INTEGER NOT NULL, openid TEXT NOT NULL UNIQUE,
  real_name TEXT NOT NULL, nick_name TEXT NOT NULL, sex INTEGER NOT NULL,
  birthday_type INTEGER NOT NULL, birthday INTEGER NOT NULL, avatar TEXT NOT NULL,
  constellation TEXT NOT NULL, now_address TEXT NOT NULL, home_town TEXT NOT NULL,
  myselfintroduce TEXT NOT NULL, qq TEXT NOT NULL, mobile TEXT NOT NULL,
  phone TEXT NOT NULL, email TEXT NOT NULL, conn_address TEXT NOT NULL,
  home_page TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS users_by_mobile ON users(mobile);
CREATE TABLE IF NOT EXISTS teacher_schools (
  user_id INTEGER NOT NULL, school_id INTEGER NOT NULL, PRIMARY KEY(user_id, school_id));
CREATE TABLE IF NOT EXISTS classes (
  class_id INTEGER PRIMARY KEY, class_name TEXT NOT NULL, class_type INTEGER NOT NULL,
  class_avatar TEXT NOT NULL, class_desc TEXT NOT NULL, school_id INTEGER NOT NULL,
  grade_id INTEGER NOT NULL, grade_name TEXT NOT NULL, period INTEGER NOT NULL,
  period_name TEXT NOT NULL, brand_id INTEGER NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS class_members (
  class_id INTEGER NOT NULL, user_id INTEGER NOT NULL, user_role INTEGER NOT NULL,
  is_admin INTEGER NOT NULL, duties TEXT NOT NULL, joined_at INTEGER NOT NULL,
  PRIMARY KEY(class_id, user_id));
CREATE TABLE IF NOT EXISTS apply_codes (
  apply_code TEXT PRIMARY KEY, class_id INTEGER NOT NULL, user_role INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS services (
  service_id INTEGER PRIMARY KEY, brand_id INTEGER NOT NULL, name TEXT NOT NULL,
  description TEXT NOT NULL, logo TEXT NOT NULL, period TEXT NOT NULL,
  service_type INTEGER NOT NULL, service_type_name TEXT NOT NULL,
  version_type INTEGER NOT NULL, version_type_name TEXT NOT NULL,
  home_url TEXT NOT NULL, price REAL NOT NULL);
CREATE TABLE IF NOT EXISTS user_services (
  user_service_id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, service_id INTEGER NOT NULL,
  use_id INTEGER NOT NULL, use_name TEXT NOT NULL, surplus_data INTEGER NOT NULL,
  ontrial_count INTEGER NOT NULL, expired_year REAL NOT NULL, is_buy INTEGER NOT NULL,
  is_vip INTEGER NOT NULL, expire_time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS subscriptions (
  user_id INTEGER PRIMARY KEY, service_id INTEGER NOT NULL);
-- The services of the brand a teacher may work in and choose between.
CREATE TABLE IF NOT EXISTS teacher_services (
  user_id INTEGER NOT NULL, service_id INTEGER NOT NULL, PRIMARY KEY(user_id, service_id));
CREATE TABLE IF NOT EXISTS advisers (
  user_id INTEGER PRIMARY KEY, brand_id INTEGER NOT NULL, school_id INTEGER NOT NULL,
  user_name TEXT NOT NULL, mobile TEXT NOT NULL, qq TEXT NOT NULL, logo TEXT NOT NULL,
  qrcode TEXT NOT NULL, description TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS registration_keys (
  registration_key TEXT PRIMARY KEY, description TEXT NOT NULL);
-- A finished work of a student in a class that left no hand-in here:
-- module 5 unit test, 10 follow-reading, 15 listening-speaking mock exam;
-- work_long in seconds.
CREATE TABLE IF NOT EXISTS work_records (
  record_id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  module_id INTEGER NOT NULL, done_at INTEGER NOT NULL, work_long INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS work_records_by_class ON work_records(class_id, done_at);
-- SMS codes "sent" to phones: template 1 binding, 2 registration, 3 password
-- reset; a code serves once, before expires_at.
CREATE TABLE IF NOT EXISTS sms_codes (
  sms_id INTEGER PRIMARY KEY, mobile TEXT NOT NULL, template_id INTEGER NOT NULL,
  code TEXT NOT NULL, sent_at INTEGER NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sms_codes_by_mobile ON sms_codes(mobile);
CREATE TABLE IF NOT EXISTS tokens (
  access_token TEXT PRIMARY KEY, refresh_token TEXT NOT NULL UNIQUE, openid TEXT NOT NULL,
  user_id INTEGER NOT NULL, client_id TEXT NOT NULL, expires_at INTEGER NOT NULL);
-- Published homework: one batch per publishing (contents as the wizard
-- sent them), one work per receiving class, one receiver row per student;
-- a submission is one student's hand-in of one content item of a work.
CREATE TABLE IF NOT EXISTS homework_batches (
  batch_id INTEGER PRIMARY KEY, publish_user_id INTEGER NOT NULL, brand_id INTEGER NOT NULL,
  work_name TEXT NOT NULL, work_message TEXT NOT NULL, service_type INTEGER NOT NULL,
  subject_id INTEGER NOT NULL, source_type TEXT NOT NULL, publish_type INTEGER NOT NULL,
  publish_date INTEGER NOT NULL, effective_date INTEGER NOT NULL, contents TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS homework_batches_by_teacher ON homework_batches(publish_user_id, publish_date);
CREATE TABLE IF NOT EXISTS homework_works (
  work_id TEXT PRIMARY KEY, batch_id INTEGER NOT NULL, class_id INTEGER NOT NULL,
  revice_object TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS homework_works_by_batch ON homework_works(batch_id);
CREATE TABLE IF NOT EXISTS homework_receivers (
  work_id TEXT NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY(work_id, user_id));
CREATE TABLE IF NOT EXISTS homework_submissions (
  do_work_id TEXT PRIMARY KEY, work_id TEXT NOT NULL, user_id INTEGER NOT NULL,
  content_index INTEGER NOT NULL, work_status INTEGER NOT NULL, submit_date INTEGER NOT NULL,
  work_long INTEGER NOT NULL, submit_count INTEGER NOT NULL, actual_score REAL NOT NULL,
  comment_content TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS homework_submissions_by_work ON homework_submissions(work_id, submit_date);
-- Books (packages) the brand's services offer, subject 3 English; the
-- classes that study some of them on their own.
CREATE TABLE IF NOT EXISTS books (
  package_id INTEGER PRIMARY KEY, service_id INTEGER NOT NULL, product_name TEXT NOT NULL,
  cover TEXT NOT NULL, subject_id INTEGER NOT NULL, grade_id INTEGER NOT NULL,
  sort_order INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS class_books (
  class_id INTEGER NOT NULL, package_id INTEGER NOT NULL, given_at INTEGER NOT NULL,
  PRIMARY KEY(class_id, package_id));
-- A book's catalogue: units, their lessons and sections (parent_id '' at
-- the top). Any node may hold modules (kinds of work: 10 follow-reading,
-- 15 listening-speaking, 123 video explanation, 124 online answer), each
-- with its resources; a paper is the data of one resource version, its
-- questions with their reference answers, as JSON.
CREATE TABLE IF NOT EXISTS book_catalogue (
  catalogue_id TEXT PRIMARY KEY, package_id INTEGER NOT NULL, parent_id TEXT NOT NULL,
  name TEXT NOT NULL, download_url TEXT NOT NULL, sort_order INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS book_catalogue_by_parent ON book_catalogue(package_id, parent_id, sort_order);
CREATE TABLE IF NOT EXISTS chapter_modules (
  package_catalogue_id TEXT PRIMARY KEY, catalogue_id TEXT NOT NULL, module_id INTEGER NOT NULL,
  module_name TEXT NOT NULL, sort_order INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS chapter_modules_by_chapter ON chapter_modules(catalogue_id, sort_order);
CREATE TABLE IF NOT EXISTS chapter_resources (
  resource_id INTEGER PRIMARY KEY, package_catalogue_id TEXT NOT NULL, parent_version_id TEXT NOT NULL,
  version_id TEXT NOT NULL, resource_name TEXT NOT NULL, resource_type TEXT NOT NULL,
  sort_order INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS chapter_resources_by_module ON chapter_resources(package_catalogue_id, sort_order);
CREATE TABLE IF NOT EXISTS papers (
  version_id TEXT PRIMARY KEY, paper_json TEXT NOT NULL);
-- Site messages, one row per receiver; type 30 are the teacher's notices.
-- read_at is 0 until the receiver was shown the message.
CREATE TABLE IF NOT EXISTS site_messages (
  msg_id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, brand_id INTEGER NOT NULL,
  msg_type INTEGER NOT NULL, title TEXT NOT NULL, sender_id INTEGER NOT NULL,
  sender_name TEXT NOT NULL, msg_intr TEXT NOT NULL, content TEXT NOT NULL,
  img_url TEXT NOT NULL, published_at INTEGER NOT NULL, read_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS site_messages_by_receiver ON site_messages(user_id, msg_type, published_at);
-- Video resources of the books, and their answer items in paper order.
CREATE TABLE IF NOT EXISTS video_resources (
  version_id TEXT PRIMARY KEY, resource_name TEXT NOT NULL, package_id TEXT NOT NULL,
  c_id TEXT NOT NULL, module_id TEXT NOT NULL, parent_version_id TEXT NOT NULL,
  resource_type TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS video_resource_items (
  version_id TEXT NOT NULL, item_version_id TEXT NOT NULL, question_id TEXT NOT NULL,
  order_no INTEGER NOT NULL, PRIMARY KEY(version_id, item_version_id));
-- Video works published to a class, and their resources in order.
CREATE TABLE IF NOT EXISTS video_works (
  work_id TEXT PRIMARY KEY, work_name TEXT NOT NULL, class_id INTEGER NOT NULL,
  teacher_id INTEGER NOT NULL, published_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS video_work_contents (
  work_id TEXT NOT NULL, position INTEGER NOT NULL, version_id TEXT NOT NULL,
  PRIMARY KEY(work_id, position));
-- A student's attempts at a video resource, in a work or (work_id '') by
-- the student alone; the earliest gives the first score.
CREATE TABLE IF NOT EXISTS video_attempts (
  attempt_id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, class_id INTEGER NOT NULL,
  work_id TEXT NOT NULL, version_id TEXT NOT NULL, actual_score REAL NOT NULL,
  done_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS video_attempts_by_resource ON video_attempts(class_id, work_id, version_id, user_id);
-- Where a student stands with one item he reached: mastered_status 1
-- mastered, 2 not; how often it was watched, followed and answered.
CREATE TABLE IF NOT EXISTS video_item_states (
  user_id INTEGER NOT NULL, class_id INTEGER NOT NULL, work_id TEXT NOT NULL,
  item_version_id TEXT NOT NULL, mastered_status INTEGER NOT NULL, watch_count INTEGER NOT NULL,
  follow_count INTEGER NOT NULL, answer_count INTEGER NOT NULL,
  PRIMARY KEY(user_id, class_id, work_id, item_version_id));
-- Unit tests a teacher gave a class (code_id numbers the test, its paper
-- one online-answer resource of a book), the students' hand-ins to them,
-- and their hand-ins to resources of the books their class studies alone.
CREATE TABLE IF NOT EXISTS unit_tests (
  code_id INTEGER NOT NULL, class_id INTEGER NOT NULL, teacher_id INTEGER NOT NULL,
  resource_id INTEGER NOT NULL, published_at INTEGER NOT NULL, PRIMARY KEY(code_id, class_id));
CREATE TABLE IF NOT EXISTS unit_test_submissions (
  do_work_id TEXT PRIMARY KEY, code_id INTEGER NOT NULL, class_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL, work_status INTEGER NOT NULL, submit_date INTEGER NOT NULL,
  work_long INTEGER NOT NULL, submit_count INTEGER NOT NULL, actual_score REAL NOT NULL,
  comment_content TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS unit_test_submissions_by_test ON unit_test_submissions(class_id, code_id, submit_date);
CREATE TABLE IF NOT EXISTS self_learn_submissions (
  do_work_id TEXT PRIMARY KEY, class_id INTEGER NOT NULL, package_id INTEGER NOT NULL,
  c_id TEXT NOT NULL, resource_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  work_status INTEGER NOT NULL, submit_date INTEGER NOT NULL, work_long INTEGER NOT NULL,
  submit_count INTEGER NOT NULL, actual_score REAL NOT NULL, comment_content TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS self_learn_submissions_by_chapter ON self_learn_submissions(class_id, package_id, c_id, submit_date);
-- Events a teacher's client sent about a work (the submission ids as a
-- JSON array), and answer-card submissions assigned to a student or
-- rejected with a reason.
CREATE TABLE IF NOT EXISTS work_events (
  event_id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, event_name TEXT NOT NULL,
  work_id TEXT NOT NULL, do_work_ids TEXT NOT NULL, received_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS submission_assignments (
  do_work_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, user_name TEXT NOT NULL,
  assigned_by INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS submission_rejections (
  do_work_id TEXT PRIMARY KEY, reason TEXT NOT NULL, rejected_by INTEGER NOT NULL);
-- A teacher's correction of a submission, one per kind of work (module 5
-- answer card, 15 listening-speaking, 124 online answer): the corrected
-- items as they were posted, read back as the stored result.
CREATE TABLE IF NOT EXISTS correction_results (
  do_work_id TEXT NOT NULL, module_id INTEGER NOT NULL, teacher_id INTEGER NOT NULL,
  contents_json TEXT NOT NULL, corrected_at INTEGER NOT NULL, PRIMARY KEY(do_work_id, module_id));
-- Unit-test hand-ins whose answer card a test spoilt through the control
-- endpoint (unit_test_cards.h: the defect's name, and for "non-member" the
-- student whose number the card holds); their packages are made so.
CREATE TABLE IF NOT EXISTS card_defects (
  do_work_id TEXT PRIMARY KEY, defect TEXT NOT NULL, student_id INTEGER NOT NULL);
-- Every finished work of a student in a class, as the class report counts
-- them: the records above and the hand-ins, homework by its content's module
-- and unit tests as module 5, at their submit date. A view, so that a
-- hand-in made, handed in again, given to another student or withdrawn
-- counts as it stands.
CREATE VIEW IF NOT EXISTS class_work_records (class_id, user_id, module_id, done_at, work_long) AS
  SELECT class_id, user_id, module_id, done_at, work_long FROM work_records
  UNION ALL
  SELECT w.class_id, s.user_id, json_extract(b.contents, '$[' || s.content_index || '].moduleId'), s.submit_date,
    s.work_long FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id
    JOIN homework_batches b ON b.batch_id = w.batch_id
  UNION ALL
  SELECT class_id, user_id, 5, submit_date, work_long FROM unit_test_submissions;
)sql";

}  // namespace

// Every statement of the script is CREATE ... IF NOT EXISTS, so running it on an existing database
// keeps its tables and rows and adds only what is missing. A table that already exists keeps its
// old columns even when its definition here changes. The class_work_records view reads a homework
// submission's module from its batch's contents at content_index: index 2 reads '$[2].moduleId'.
// It counts every unit-test hand-in as module 5. The result is that of ExecuteScript.
bool CreateSchema(StandinStore& store) { return store.ExecuteScript(kSchema); }

}  // namespace standin

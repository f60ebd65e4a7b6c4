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
CREATE TABLE IF NOT EXISTS advisers (
  user_id INTEGER PRIMARY KEY, brand_id INTEGER NOT NULL, school_id INTEGER NOT NULL,
  user_name TEXT NOT NULL, mobile TEXT NOT NULL, qq TEXT NOT NULL, logo TEXT NOT NULL,
  qrcode TEXT NOT NULL, description TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS registration_keys (
  registration_key TEXT PRIMARY KEY, description TEXT NOT NULL);
-- One finished work of a student in a class: module 5 unit test, 10
-- follow-reading, 15 listening-speaking mock exam; work_long in seconds.
CREATE TABLE IF NOT EXISTS class_work_records (
  record_id INTEGER PRIMARY KEY, class_id INTEGER NOT NULL, user_id INTEGER NOT NULL,
  module_id INTEGER NOT NULL, done_at INTEGER NOT NULL, work_long INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS class_work_records_by_student ON class_work_records(class_id, user_id, done_at);
-- SMS codes "sent" to phones: template 1 binding, 2 registration, 3 password
-- reset; a code serves once, before expires_at.
CREATE TABLE IF NOT EXISTS sms_codes (
  sms_id INTEGER PRIMARY KEY, mobile TEXT NOT NULL, template_id INTEGER NOT NULL,
  code TEXT NOT NULL, sent_at INTEGER NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sms_codes_by_mobile ON sms_codes(mobile);
CREATE TABLE IF NOT EXISTS tokens (
  access_token TEXT PRIMARY KEY, refresh_token TEXT NOT NULL UNIQUE, openid TEXT NOT NULL,
  user_id INTEGER NOT NULL, client_id TEXT NOT NULL, expires_at INTEGER NOT NULL);
)sql";

}  // namespace

bool CreateSchema(StandinStore& store) { return store.ExecuteScript(kSchema); }

}  // namespace standin

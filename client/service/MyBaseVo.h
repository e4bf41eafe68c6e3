#pragma once
// The bases of every service record. All data fields are text, also numbers, flags and
// times; a field named after a form field or JSON member holds exactly that value.

#include "KwoTimer.h"

#include <QString>

#include <memory>
#include <vector>

namespace velmor {

// The plain object every record derives from, so that records can be freed through it
// and passed to workers and hand-back timers as one type.
class TRecord
{
public:
    virtual ~TRecord() = default;
};

// A list of records that the list owns: what a response does not hand on is freed with
// it, so an answer dropped on any path cannot leak.
template <class T>
using TRecordList = std::vector<std::unique_ptr<T>>;

// Frees the records of a list from the last to the first and empties it.
template <class T>
void FreeRecordList(TRecordList<T> &list)
{
    while (!list.empty())
        list.pop_back();
}

class TBaseRequest : public TRecord
{
public:
    QString RequestID;
    QString Context1;
    QString Context2;
    QString Context3;
    // Carries this request's answer back to the UI thread; empty when the caller made none.
    TKwoTimerRef ResultTimer;
};

class TBaseResponse : public TRecord
{
public:
    QString RequestID;
    QString BodyText;
    QString Context1;
    QString Context2;
    QString status;
    QString error;
};

// Status values of an answer.
inline const QString kStatusSuccess = QStringLiteral("0");
inline const QString kStatusFailure = QStringLiteral("1");
// Set by the caller, never by the server: no usable answer came.
inline const QString kStatusNoAnswer = QStringLiteral("-100");
inline const QString kNoAnswerText = QStringLiteral(u"处理超时。");

// What a worker does with a finished call before handing the answer back: copies the id
// and the two contexts, and marks an empty body as "no answer".
void CompleteResponse(const TBaseRequest &Request, TBaseResponse &Response, const QString &Text);
// Marks a response as "no answer" ("-100", "处理超时。").
void MarkNoAnswer(TBaseResponse &Response);

// The sign of a user: `ui_sign`.
class TUserSign : public TRecord
{
public:
    QString city;
    QString province;
};

// The 14 members that describe a user, shared by every user record.
class UserMembers : public TRecord
{
public:
    QString ui_id;
    QString ui_nickname;
    QString ui_loginname;
    QString ui_avatar;
    QString ui_mood;
    QString ui_sex;
    QString ui_description;
    QString ui_birthday;
    QString ui_constellation;
    QString ui_createtime;
    QString ui_updatetime;
    QString ui_online_time;
    QString ui_leval;
    QString ui_type;
};

// A user with its sign.
class SignedUserMembers : public UserMembers
{
public:
    TUserSign ui_sign;
};

// The message members up to `mi_content_blag`; `mi_gis`, `mi_duration` and the author
// follow in each message record.
class MessageMembers : public TRecord
{
public:
    QString mi_id;
    QString mi_content;
    QString mi_type;
    QString mi_image_b;
    QString mi_image_s;
    QString mi_image_m;
    QString mi_voice;
    QString mi_createtime;
    QString ui_id;
    QString mi_zb_count;
    QString mi_pl_count;
    QString mi_link;
    QString mi_map;
    QString mi_latlng;
    QString mi_flag;
    QString mi_content_blag;
};

// A message whose place data is plain text, with its author.
template <class Info>
class TextGisMessage : public MessageMembers
{
public:
    QString mi_gis;
    QString mi_duration;
    Info info;
};

} // namespace velmor

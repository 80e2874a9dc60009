#pragma once

class QObject;

// Makes Japanese the default locale and loads Qt's own Japanese texts (the standard dialogs and
// buttons: "名前を付けて保存", "キャンセル") for the running application. False when they are not
// installed; Qt then speaks English in its own dialogs and the program works on.
bool installQtJapanese(QObject* owner);

/*
 * Gives the window's controls the Japanese names a screen reader speaks, looked up by object name
 * in one fixed table. applyAccessibleNames walks the descendants of a root widget and asks
 * accessibleNameOf for each; a control without an entry is left as it is. Labels get the text as a
 * description, other widgets as their accessible name, and a combo box also gets a hidden buddy
 * label when no sibling label is tied to it. Object names must be set before the walk. Widgets
 * created after it need another call, which finds the earlier labels in place and adds no second
 * one.
 */
#include "ui/window/controlnames.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QWidget>

namespace {
// The function-local static is filled on the first call and kept until the program ends. Later
// calls only hand out a reference to it, and the order in which source files initialise their
// globals does not matter.
const QHash<QString, QString>& table() {
    // Keys are compared character for character, case included, so an entry works only while its
    // spelling equals the string given to setObjectName: tabChallengRecord matches the page of
    // that name made in buildMainPages. Renaming one side alone raises no error; the control
    // merely loses its entry. The buttons made by exitButton share one caption, so their entries
    // add the page in brackets to tell them apart, as Button8 does with データ履歴.
    static const QHash<QString, QString> names = {
        // Tab pages, and the area that shows them
        {QStringLiteral("sbxPages"), QStringLiteral("ページの表示領域")},
        {QStringLiteral("tabInput"), QStringLiteral("データ登録")},
        {QStringLiteral("tabWalkRecord"), QStringLiteral("データ履歴")},
        {QStringLiteral("tabRailroad"), QStringLiteral("歩行Navi")},
        {QStringLiteral("tabFootstepChart"), QStringLiteral("歩数グラフ")},
        {QStringLiteral("tabDistanceChart"), QStringLiteral("達成率グラフ")},
        {QStringLiteral("tabWeightChart"), QStringLiteral("BMIグラフ")},
        {QStringLiteral("tabFootstepBest"), QStringLiteral("歩数ベスト")},
        {QStringLiteral("tabFootstepWorst"), QStringLiteral("歩数ワースト")},
        {QStringLiteral("tabChallengRecord"), QStringLiteral("挑戦記録")},
        {QStringLiteral("tabProgSCount"), QStringLiteral("利用記録")},
        {QStringLiteral("tabUserGuide"), QStringLiteral("使用方法")},
        {QStringLiteral("tabDataManage"), QStringLiteral("データ管理")},
        // Progress strip
        {QStringLiteral("edtStartStn"), QStringLiteral("出発地点")},
        {QStringLiteral("edtNowFootstepSum"), QStringLiteral("歩いた歩数")},
        {QStringLiteral("edtNowKMSum"), QStringLiteral("歩いた距離")},
        {QStringLiteral("edtGoalStn"), QStringLiteral("ゴール地点")},
        {QStringLiteral("edtRestFootstep"), QStringLiteral("残りの歩数")},
        {QStringLiteral("edtRestKM"), QStringLiteral("残りの距離")},
        {QStringLiteral("edtProgressRate"), QStringLiteral("全行程の達成割合")},
        // Calendar and selected day
        {QStringLiteral("MonthCalendar1"), QStringLiteral("カレンダー")},
        {QStringLiteral("dbeRcha_count"), QStringLiteral("登録日の挑戦回数")},
        {QStringLiteral("edtInputdate"), QStringLiteral("登録日")},
        {QStringLiteral("edtInputYoubi"), QStringLiteral("曜日")},
        {QStringLiteral("edtAge"), QStringLiteral("登録日の年令")},
        {QStringLiteral("dbeRFootstep"), QStringLiteral("登録済み歩数")},
        {QStringLiteral("dbeRWeight"), QStringLiteral("登録済み体重")},
        {QStringLiteral("dbeBFP"), QStringLiteral("登録済み体脂肪率")},
        // Day input
        {QStringLiteral("edtRFootstep"), QStringLiteral("歩数")},
        {QStringLiteral("edtRWeight"), QStringLiteral("体重")},
        {QStringLiteral("edtRBFP"), QStringLiteral("体脂肪率")},
        {QStringLiteral("edtRDiary"), QStringLiteral("メモ")},
        {QStringLiteral("edtStepRate"), QStringLiteral("目標の達成率")},
        {QStringLiteral("btnWalkRecord"), QStringLiteral("登録")},
        {QStringLiteral("btnNextChallenge"), QStringLiteral("次の挑戦を開始する")},
        // Day results
        {QStringLiteral("dbeKm"), QStringLiteral("歩行距離")},
        {QStringLiteral("dbeBMI"), QStringLiteral("BMI")},
        {QStringLiteral("dbeRDateTime"), QStringLiteral("歩行データの登録・修正日時")},
        {QStringLiteral("lblNextTry"),
         QStringLiteral("ゴールに着いたので次の挑戦を開始してください。")},
        // Profile
        {QStringLiteral("dbeName"), QStringLiteral("名前")},
        {QStringLiteral("udnYear"), QStringLiteral("誕生日の年")},
        {QStringLiteral("udnMonth"), QStringLiteral("誕生日の月")},
        {QStringLiteral("udnDay"), QStringLiteral("誕生日の日")},
        {QStringLiteral("dbeHeigh"), QStringLiteral("身長")},
        {QStringLiteral("dbeWeight"), QStringLiteral("基礎データの体重")},
        {QStringLiteral("dbePace"), QStringLiteral("歩幅")},
        {QStringLiteral("dbeTargetFootstep"), QStringLiteral("１日の目標歩数")},
        {QStringLiteral("btnPinfoUpdate"), QStringLiteral("修正")},
        {QStringLiteral("btnPinfoRegi"), QStringLiteral("基礎データの登録")},
        {QStringLiteral("ckbUseWeight"), QStringLiteral("体重を記録")},
        {QStringLiteral("ckbUseBFP"), QStringLiteral("体脂肪率を記録")},
        {QStringLiteral("btnUndo"), QStringLiteral("直前の変更を元に戻す")},
        {QStringLiteral("btnRedo"), QStringLiteral("元に戻した変更をやり直す")},
        {QStringLiteral("btnManageUndo"), QStringLiteral("取り込みなどの直前の変更を元に戻す")},
        {QStringLiteral("btnManageRedo"), QStringLiteral("元に戻した取り込みなどをやり直す")},
        // Profile totals
        {QStringLiteral("dbetargetKM"), QStringLiteral("１日の目標距離")},
        {QStringLiteral("dbeChafootstep"), QStringLiteral("全行程の歩数")},
        {QStringLiteral("edtChallengeKM"), QStringLiteral("全行程の距離")},
        {QStringLiteral("dbeChacount"), QStringLiteral("挑戦回数")},
        {QStringLiteral("dbeDatetime"), QStringLiteral("基礎データの登録・修正日時")},
        // Forecast
        {QStringLiteral("forecastArea"), QStringLiteral("到着の予測")},
        {QStringLiteral("forecastTargetDate"), QStringLiteral("ゴールしたい日")},
        // Route page
        {QStringLiteral("edtNextStn"), QStringLiteral("次の地点")},
        {QStringLiteral("edtNextStnKM"), QStringLiteral("次の地点までの距離")},
        {QStringLiteral("dbeNextStnCompanyName"), QStringLiteral("道路会社")},
        {QStringLiteral("dbeexttnineame"), QStringLiteral("路線名")},
        // History page and grids
        {QStringLiteral("Button11"), QStringLiteral("CSV出力")},
        {QStringLiteral("Button12"), QStringLiteral("プレビューと印刷")},
        {QStringLiteral("healthReportButton"), QStringLiteral("健康レポート")},
        // The health report's dialog
        {QStringLiteral("healthReportPeriod"), QStringLiteral("期間")},
        {QStringLiteral("healthReportFrom"), QStringLiteral("期間の開始日")},
        {QStringLiteral("healthReportTo"), QStringLiteral("期間の終了日")},
        {QStringLiteral("healthReportDays"), QStringLiteral("レポートの期間")},
        {QStringLiteral("healthReportPreview"), QStringLiteral("プレビュー")},
        {QStringLiteral("healthReportSave"), QStringLiteral("PDFに保存")},
        {QStringLiteral("healthReportPrint"), QStringLiteral("印刷")},
        {QStringLiteral("healthReportClose"), QStringLiteral("閉じる")},
        {QStringLiteral("healthReportStatus"), QStringLiteral("レポートの結果")},
        {QStringLiteral("dbgWalkRecord"), QStringLiteral("データ履歴の一覧")},
        {QStringLiteral("dbgRailRoad"), QStringLiteral("歩行Naviの地点一覧")},
        {QStringLiteral("dbgFootstepBest"), QStringLiteral("歩数ベストの一覧")},
        {QStringLiteral("DBGrid1"), QStringLiteral("歩数ワーストの一覧")},
        {QStringLiteral("dbgChallengeRecord"), QStringLiteral("挑戦記録の一覧")},
        {QStringLiteral("dbgProgSDateTime"), QStringLiteral("利用記録の一覧")},
        // Charts
        {QStringLiteral("DBChart1"), QStringLiteral("現在の挑戦回数の日別歩数グラフ")},
        {QStringLiteral("DBChart2"), QStringLiteral("全ての挑戦回数の月別歩数グラフ")},
        {QStringLiteral("DBChart3"), QStringLiteral("現在の挑戦回数の日別目標歩数達成率グラフ")},
        {QStringLiteral("DBChart4"), QStringLiteral("全ての挑戦回数の月別目標歩数達成率グラフ")},
        {QStringLiteral("DBChart5"), QStringLiteral("全ての挑戦回数の月別平均BMIグラフ")},
        {QStringLiteral("DBChart6"), QStringLiteral("全ての挑戦回数の月別平均体脂肪率グラフ")},
        {QStringLiteral("DBChart7"), QStringLiteral("通過した地点のグラフ")},
        {QStringLiteral("weekFootstepChart"), QStringLiteral("全ての挑戦回数の週別歩数グラフ")},
        {QStringLiteral("weekRateChart"),
         QStringLiteral("全ての挑戦回数の週別目標歩数達成率グラフ")},
        {QStringLiteral("weekBmiChart"), QStringLiteral("全ての挑戦回数の週別平均BMIグラフ")},
        {QStringLiteral("weekBodyFatChart"),
         QStringLiteral("全ての挑戦回数の週別平均体脂肪率グラフ")},
        {QStringLiteral("dayWeightChart"), QStringLiteral("全ての挑戦回数の日別体重グラフ")},
        {QStringLiteral("dayBodyFatChart"), QStringLiteral("全ての挑戦回数の日別体脂肪率グラフ")},
        {QStringLiteral("footstepChartPeriod"), QStringLiteral("歩数グラフの期間")},
        {QStringLiteral("footstepChartGrouping"), QStringLiteral("月別歩数グラフの集計")},
        {QStringLiteral("rateChartPeriod"), QStringLiteral("達成率グラフの期間")},
        {QStringLiteral("rateChartGrouping"), QStringLiteral("月別達成率グラフの集計")},
        {QStringLiteral("weightChartPeriod"), QStringLiteral("BMIグラフの期間")},
        {QStringLiteral("weightChartGrouping"), QStringLiteral("BMIグラフの集計")},
        {QStringLiteral("Label112"), QStringLiteral("Quorvelのホームページ")},
        // Data management page
        {QStringLiteral("dbgBackups"), QStringLiteral("バックアップの一覧")},
        {QStringLiteral("guideScroll"), QStringLiteral("使用方法")},
        // Map page
        {QStringLiteral("tabRouteMap"), QStringLiteral("地図")},
        {QStringLiteral("routeMap"), QStringLiteral("経路の地図")},
        {QStringLiteral("mapFitRoute"), QStringLiteral("ルート全体を表示")},
        {QStringLiteral("mapPosition"), QStringLiteral("現在地")},
        {QStringLiteral("mapChallenge"), QStringLiteral("地点に着いた日を見る挑戦回数")},
        {QStringLiteral("mapReached"), QStringLiteral("地点に着いた日")},
        {QStringLiteral("mapReachedName"), QStringLiteral("地点に着いた日")},
        {QStringLiteral("btnMapExit"), QStringLiteral("プログラム終了 (地図)")},
        {QStringLiteral("guideScrollBar"), QStringLiteral("使用方法のスクロール")},
        {QStringLiteral("btnBackupNow"), QStringLiteral("今すぐバックアップ")},
        {QStringLiteral("btnRestore"), QStringLiteral("復元")},
        {QStringLiteral("btnDeleteBackup"), QStringLiteral("バックアップを削除")},
        {QStringLiteral("btnImport"), QStringLiteral("取り込み")},
        {QStringLiteral("cmbImportEncoding"), QStringLiteral("文字コード")},
        {QStringLiteral("cmbImportClock"), QStringLiteral("時刻の基準")},
        {QStringLiteral("spnImportHeaderLine"), QStringLiteral("見出しの行")},
        {QStringLiteral("ckbImportOverwrite"), QStringLiteral("登録済みの日も上書きする")},
        {QStringLiteral("dbgImportPreview"), QStringLiteral("取り込む日の一覧")},
        {QStringLiteral("btnImportApply"), QStringLiteral("取り込む")},
        {QStringLiteral("btnImportCancel"), QStringLiteral("取り込みのキャンセル")},
        {QStringLiteral("lblBackupFolder"), QStringLiteral("バックアップの保存先")},
        {QStringLiteral("lblBackupStatus"), QStringLiteral("バックアップの結果")},
        // Exit buttons, one per page
        {QStringLiteral("Button10"), QStringLiteral("プログラム終了")},
        {QStringLiteral("Button8"), QStringLiteral("プログラム終了 (データ履歴)")},
        {QStringLiteral("Button9"), QStringLiteral("プログラム終了 (歩行Navi)")},
        {QStringLiteral("Button7"), QStringLiteral("プログラム終了 (歩数グラフ)")},
        {QStringLiteral("Button6"), QStringLiteral("プログラム終了 (達成率グラフ)")},
        {QStringLiteral("Button5"), QStringLiteral("プログラム終了 (BMIグラフ)")},
        {QStringLiteral("Button4"), QStringLiteral("プログラム終了 (歩数ベスト)")},
        {QStringLiteral("Button3"), QStringLiteral("プログラム終了 (歩数ワースト)")},
        {QStringLiteral("Button2"), QStringLiteral("プログラム終了 (挑戦記録)")},
        {QStringLiteral("Button26"), QStringLiteral("プログラム終了 (利用記録)")},
        {QStringLiteral("Button1"), QStringLiteral("プログラム終了 (使用方法)")},
        {QStringLiteral("Button27"), QStringLiteral("プログラム終了 (データ管理)")},
    };
    return names;
}
}  // namespace

// QHash::value returns an empty QString for a missing key and inserts nothing, so asking for an
// unlisted control leaves the table as it was. A listed one gives its wording: mapFitRoute gives
// ルート全体を表示, the button's caption without the mnemonic mark.
QString accessibleNameOf(const QString& objectName) { return table().value(objectName); }

namespace {
// A choice box is named by the label beside it on Linux, where its own name is its choice: an
// unseen label says what the choice is for, where no label on view does.
void labelForScreenReaders(QComboBox* box, const QString& name) {
    // Label and box must share a parent: the search below looks only among siblings, and a new
    // label becomes the parent's child, so Qt deletes it along with that parent.
    QWidget* parent = box->parentWidget();
    // A box without a parent has no siblings to search and nothing to own a label, so it keeps
    // just its accessible name.
    if (!parent) return;
    // A sibling label counts when its buddy is this box, visible or not. That spares boxes with a
    // caption tied to them, and on a repeated walk it finds the hidden label of the earlier run,
    // so labels do not pile up. A label that merely stands beside the box does not count:
    // MapPage::build puts mapReachedName to the left of mapChallenge without calling setBuddy.
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == box) return;
    auto* label = new QLabel(name, parent);
    // mapChallenge yields mapChallengeName. The table has no such key, so a later walk passes over
    // this label; adding one would make that walk give the label a description as well.
    label->setObjectName(box->objectName() + QStringLiteral("Name"));
    // The buddy link is what ties the text to the box: Qt's accessibility reports a buddy label as
    // the label of its widget. The search above tests the same link on the next call.
    label->setBuddy(box);
    // Hidden by an explicit call, the label stays off the page when its parent is shown later.
    // Code that calls show on each child of the parent, as MapPage::build does for its tab, would
    // bring the label on view if it ran afterwards.
    label->hide();
}
}  // namespace

// Covers the descendants of root at any depth, but not root itself, whose own name is left to the
// caller. A listed control loses the accessible name it had before, so a caller that wants another
// wording has to set it after this call.
void applyAccessibleNames(QWidget* root) {
    // findChildren returns a list of its own, so the hidden labels added on the way neither
    // disturb the loop nor get visited by it.
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QString name = accessibleNameOf(w->objectName());
        // Without this stop an unlisted control would have its accessible name set to an empty
        // text, wiping one set elsewhere. Containers such as Panel8 and labels such as
        // lblUsageNote leave the loop here.
        if (name.isEmpty()) continue;
        // For a label whose text changes, such as mapPosition, an accessible name would take the
        // place of that text, and the reader would hear 現在地 instead of where the walker is. The
        // cast also accepts classes derived from QLabel.
        if (qobject_cast<QLabel*>(w)) {
            // A label says its text; what it is for is its description.
            w->setAccessibleDescription(name);
            continue;
        }
        w->setAccessibleName(name);
        // The extra label is made on every platform, with no test for Linux, and the accessible
        // name set just above stays in force beside it.
        if (auto* box = qobject_cast<QComboBox*>(w)) labelForScreenReaders(box, name);
    }
}

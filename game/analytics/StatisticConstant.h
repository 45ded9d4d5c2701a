/*
 * Holds event names as compile-time strings, so that senders share one spelling. There is no state
 * and no logic: a constant converts to the std::string that the StatisticUtil send methods take,
 * and the text travels on unchanged. Renaming a constant is a matter for the code alone, whereas
 * editing its text starts a different event on the receiving side.
 */
#pragma once

/// The analytics event names: a contract with the dashboards, sent exactly as written.
class StatisticConstant
{
  public:
    // Static constexpr members are implicitly inline, so many source files can include this header
    // without a separate definition. They are plain pointers: compare the text, not the addresses.
    static constexpr const char *OPEN_APP_FIRST = "open_app_first";
    // Capitalised, unlike its neighbours; the case is part of the name and must not be evened out.
    static constexpr const char *START = "Start";
    static constexpr const char *OPEN_APP_FIRST_CLICK = "open_app_first_click";
    static constexpr const char *HOME_SHOW_FIRST = "home_show_first";
    static constexpr const char *HOME_SHOW = "home_show";
    static constexpr const char *HOME_MONEY_CASH_CLICK = "home_money_cash_click";
    static constexpr const char *HOME_SET_CLICK = "home_set_click";
    // StatisticUtil::OnDataMilestone sends this event from its own literal, so a change of the
    // text has to be made there as well.
    static constexpr const char *RED_CASH_DIALOG_SHOW = "red_cash_dialog_show";
    static constexpr const char *RED_CASH_FIRST_SHOW = "red_cash_first_show";
    static constexpr const char *RED_CASH_FIRST_CLICK_OPEN = "red_cash_first_click_open";
    static constexpr const char *RED_CASH_DIALOG_CLICK_OPEN = "red_cash_dialog_click_open";
    static constexpr const char *RED_CASH_DIALOG_CLICK_CLOSE = "red_cash_dialog_click_close";
    static constexpr const char *RED_CASH_DIALOG_CLICK_GIVEUP = "red_cash_dialog_click_giveup";
    static constexpr const char *RED_CASH_DIALOG_RV_SHOW = "red_cash_dialog_rv_show";
    static constexpr const char *RED_CASH_DIALOG_CLICK_CASH = "red_cash_dialog_click_cash";
    static constexpr const char *RED_CASH_DIALOG_CLICK_NATIVE = "red_cash_dialog_click_native";
    static constexpr const char *GRADE_DIALOG_SHOW = "grade_dialog_show";
    static constexpr const char *GRADE_DIALOG_CLICK_CONTINUE = "grade_dialog_click_continue";
    static constexpr const char *PASS_SUCCEED_DIALOG_SHOW = "pass_succeed_dialog_show";
    static constexpr const char *PASS_SUCCEED_DIALOG_CLICK_CONTINUE = "pass_succeed_dialog_click_continue";
    static constexpr const char *PASS_FAIL_DIALOG_SHOW = "pass_fail_dialog_show";
    static constexpr const char *PASS_FAIL_DIALOG_CLICK_NATIVE = "pass_fail_dialog_click_native";
    static constexpr const char *PASS_FAIL_DIALOG_CLICK_RESTART = "pass_fail_dialog_click_restart";
    static constexpr const char *RESTART_DIALOG_SHOW = "restart_dialog_show";
    static constexpr const char *RESTART_DIALOG_CLICK_RESTART = "restart_dialog_click_restart";
    static constexpr const char *RESTART_DIALOG_CLICK_CLOSE = "restart_dialog_click_close";
    static constexpr const char *RESTART_DIALOG_CLICK_NATIVE = "restart_dialog_click_native";
    static constexpr const char *RESTART_DIALOG_RV_SHOW = "restart_dialog_rv_show";
    static constexpr const char *AD_INTER_SHOW = "ad_inter_show";
    static constexpr const char *AD_RV_SHOW = "ad_rv_show";
    static constexpr const char *AD_NATIVE_SHOW = "ad_native_show";
    // This text and the next begin with a capital S, which the names of the constants do not show.
    static constexpr const char *SUSPENDED_RED_ENVELOPE_SHOW = "Suspended_red_envelope_show";
    static constexpr const char *SUSPENDED_RED_ENVELOPE_CLICK = "Suspended_red_envelope_click";
    static constexpr const char *RESTART_CLICK = "restart_click";
    static constexpr const char *RESTART_SHOW = "restart_show";
    static constexpr const char *UNIVERSAL_BALL_CLICK = "universal_ball_click";
    static constexpr const char *GRAVITY_BALL_CLICK = "gravity_ball_click";
    // The text carries an "ad_" prefix that the constant's name lacks; search for both when
    // tracing the event.
    static constexpr const char *TAO_BAO_SHOW = "ad_tao_bao_show";
    // StatisticUtil::OnDataMilestone spells this text out twice, as the event and as the key of a
    // user property, and does not refer to the constant.
    static constexpr const char *USER_ACTIVE_DAYS = "user_active_days";
    static constexpr const char *WITHDRAW = "withdraw";
    static constexpr const char *WITHDRAW_TYPE = "withdraw_type";
    static constexpr const char *WITHDRAW_TIME = "withdraw_time";
    static constexpr const char *UPDATE_DIALOG_SHOW = "update_dialog_show";
    static constexpr const char *UPDATE_DIALOG_CLICK_UPDATE = "update_dialog_click_update";
    static constexpr const char *UPDATE_DIALOG_CLICK_NEXT = "update_dialog_click_next";
};
